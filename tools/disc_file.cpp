// The disc file reader: one KEY=value a line.
#include "tools/disc_file.h"

#include <cctype>
#include <charconv>
#include <set>
#include <sstream>

namespace zorpc {

namespace {

// Parses a disc description line by line into a DiscFile and throws at the first error. Read trims
// each line, skips blank ones and comments, and hands the rest to Take, which splits at the '=',
// refuses repeated keys and stores the value. A TRACK value goes on through Track to Length and
// Rate. Fail puts line_ into every message, so line_ must name the line being checked.
constexpr int kLongestTrackSeconds = 99 * 60 + 59;  // what MM:SS shows
constexpr size_t kLongestText = 40;                 // what the player's rows show

std::string Upper(std::string text) {
  // The cast matters: toupper is undefined for the negative values that a signed char above 7Fh
  // would give.
  for (char& c : text) c = char(std::toupper(uint8_t(c)));
  return text;
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::vector<std::string> Fields(const std::string& text, char separator) {
  std::vector<std::string> fields;
  std::istringstream in(text);
  std::string field;
  while (std::getline(in, field, separator)) fields.push_back(Trimmed(field));
  // getline yields no field after a final separator, so it is added here: "a;b;" has three fields,
  // the last empty. An empty text has no fields at all.
  if (!text.empty() && text.back() == separator) fields.push_back("");
  return fields;
}

// Good for one Read only, since the disc, the keys seen and the START line pile up in its members.
class DiscReader {
 public:
  DiscFile Read(const std::string& content) {
    std::istringstream in(content);
    std::string text;
    // Skipped lines are counted too, so that messages give the line as an editor shows it.
    for (line_ = 1; std::getline(in, text); ++line_) {
      text = Trimmed(text);
      if (text.empty() || text[0] == ';' || text[0] == '#' || text[0] == char(0x1A)) continue;
      Take(text);
    }
    const size_t tracks = file_.disc.tracks.size();
    // START may stand before the tracks, so it can be checked only now. Without START the default
    // of 1 is not checked, and NOFILE, stored as 0, always passes.
    if (startLine_ != 0 && file_.startTrack > int(tracks)) {
      // The loop has left line_ past the end; the message must name the START line.
      line_ = startLine_;
      Fail("START=" + std::to_string(file_.startTrack) + " is no track: the disc has " +
           std::to_string(tracks) + (tracks == 1 ? " track" : " tracks"));
    }
    return file_;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw std::invalid_argument("line " + std::to_string(line_) + ": " + what);
  }

  void Take(const std::string& text) {
    // Only the first '=' separates, so "ALBUM=A=B" gives the album "A=B".
    const size_t equals = text.find('=');
    if (equals == std::string::npos) Fail("'" + text + "' is no KEY=value line");
    const std::string key = Upper(Trimmed(text.substr(0, equals)));
    const std::string value = Trimmed(text.substr(equals + 1));
    // insert reports whether the key was new, which tests and records it in one step. TRACK is
    // exempt as it stands once for each track.
    if (key != "TRACK" && !seen_.insert(key).second) Fail(key + " is given twice");
    if (key == "BAND") {
      file_.disc.band = Text(key, value);
    } else if (key == "ALBUM") {
      file_.disc.album = Text(key, value);
    } else if (key == "YEAR") {
      file_.disc.year = Text(key, value);
    } else if (key == "DIRECTORY") {
      file_.disc.directory = value;
    } else if (key == "TRACK") {
      file_.disc.tracks.push_back(Track(value));
    } else if (key == "START") {
      // 999 is only a first bound; Read compares the number with the real count of tracks.
      file_.startTrack = Upper(value) == "NOFILE" ? 0 : Number(value, 1, 999, "START");
      startLine_ = line_;
    } else if (key == "END") {
      if (Upper(value) != "NOFILE" && Upper(value) != "REPEAT") {
        Fail("END is NOFILE or REPEAT, not '" + value + "'");
      }
      file_.disc.noFileAtEnd = Upper(value) == "NOFILE";
    } else {
      Fail("'" + key + "' is no key; they are BAND ALBUM YEAR DIRECTORY TRACK START END");
    }
  }

  std::string Text(const std::string& key, const std::string& value) const {
    if (value.size() > kLongestText) {
      Fail(key + " is longer than " + std::to_string(kLongestText) + " characters");
    }
    return value;
  }

  // The whole text must be digits in range: "128k" fails on `end`, and a number too large for an
  // int on `error`.
  int Number(const std::string& text, int lowest, int highest, const std::string& what) const {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        value < lowest || value > highest) {
      Fail(what + " is a number from " + std::to_string(lowest) + " to " + std::to_string(highest) +
           ", not '" + text + "'");
    }
    return value;
  }

  dev::PlayerTrack Track(const std::string& value) const {
    const std::vector<std::string> fields = Fields(value, ';');
    // A title cannot hold a ';', since it would make a fourth field.
    if (fields.size() != 3 || fields[0].empty()) {
      Fail("TRACK is title;length;rate, such as First Light;3:05;128 or Dusk;95;16/44100/S");
    }
    dev::PlayerTrack track;
    track.title = Text("the title", fields[0]);
    track.seconds = Length(fields[1]);
    // Sets either kilobits or the three sample fields and leaves the others at their defaults.
    Rate(fields[2], track);
    return track;
  }

  // "95" or "1:35".
  int Length(const std::string& text) const {
    const size_t colon = text.find(':');
    // Both notations have the same range: 99:59 is 99 * 60 + 59 = 5999 seconds, and "1:35" gives
    // 95.
    if (colon == std::string::npos) return Number(text, 1, kLongestTrackSeconds, "the length");
    const int minutes = Number(text.substr(0, colon), 0, 99, "the minutes");
    const int seconds = Number(text.substr(colon + 1), 0, 59, "the seconds");
    // Either part may be 0 by itself, as in "0:30", so only the pair can be refused.
    if (minutes == 0 && seconds == 0) Fail("a track is at least one second long");
    return minutes * 60 + seconds;
  }

  // "128" (kbit/s) or "16/44100/S" (bits, sample rate, M, S or JS).
  void Rate(const std::string& text, dev::PlayerTrack& track) const {
    const std::vector<std::string> parts = Fields(text, '/');
    if (parts.size() == 1) {
      track.kilobits = Number(text, 1, 999, "the bit rate");
      return;
    }
    // "128/" also ends here, as its empty second part makes two.
    if (parts.size() != 3) Fail("a sample format is bits/rate/channels, such as 16/44100/S");
    track.sampleBits = Number(parts[0], 1, 99, "the sample bits");
    track.sampleRate = Number(parts[1], 1, 99999, "the sample rate");
    const std::string channels = Upper(parts[2]);
    using Channels = dev::PlayerScreenDouble::Channels;
    if (channels == "M") {
      track.channels = Channels::kMono;
    } else if (channels == "S") {
      track.channels = Channels::kStereo;
    } else if (channels == "JS") {
      track.channels = Channels::kJointStereo;
    } else {
      Fail("the channels are M, S or JS, not '" + parts[2] + "'");
    }
  }

  DiscFile file_;
  int line_ = 0;
  int startLine_ = 0;  // where START stands, checked once every track is known
  std::set<std::string> seen_;
};

}  // namespace

// A fresh reader for each call, so no keys or tracks carry over from another disc.
DiscFile ReadDiscFile(const std::string& content) {
  return DiscReader().Read(content);
}

}  // namespace zorpc
