// Scripted sessions of ZORCFG on the simulated PC: keys typed as the program takes them, the
// screen looked at once it has settled, files on C: written and read back.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "pc/bios_data.h"
#include "pc/pc.h"
#include "pc/sim/console.h"
#include "pc/sim/dos.h"
#include "pc/sim/dos_files.h"
#include "pc/sim/keyboard_controller.h"
#include "pc/sim/machine.h"
#include "tests/keys.h"
#include "tests/zorcfg/screen_cells.h"
#include "zorcfg/zorcfg.h"

namespace zorcfg_test {

using namespace keys;  // kEsc, kEnter and the other keys

// The screen as the user saw it, and as a person reads it in a failure message.
using Screen = ScreenCells;

inline Screen Capture(sim::Machine& pc) {
  return CaptureScreen(pc);
}

// A run of ZORCFG with a script: each key is typed once the program has taken the key before
// from the BIOS buffer, and each look sees the screen once no key has been typed or waiting for
// a while (the program then waits for the next one).
class Session {
 public:
  explicit Session(sim::Machine& pc) : pc_(pc), state_(std::make_shared<State>()) {}

  Session& Keys(std::initializer_list<uint16_t> keys) {
    for (uint16_t key : keys) state_->steps.push_back(Step{key, nullptr});
    return *this;
  }
  // Letters, digits and blanks as typed; the dialogs look only at the character byte.
  Session& Type(const std::string& text) {
    for (char c : text) state_->steps.push_back(Step{MakeWord(0x1E, uint8_t(c)), nullptr});
    return *this;
  }
  Session& Look(std::function<void(const Screen&)> look) {
    state_->steps.push_back(Step{0, std::move(look)});
    return *this;
  }

  // By default with the stack and heap of ZORCFG's DOS build.
  uint8_t Run(sim::ProgramLayout layout = sim::LayoutOf<Zorcfg>()) {
    state_->busySince = pc_.Now();
    pc_.ScheduleAfter(sim::kMillisecond, [&pc = pc_, state = state_] { Pace(pc, state); });
    uint8_t code = 255;
    try {
      code = pc_.Run<Zorcfg>("", layout);
    } catch (const std::exception& error) {
      ADD_FAILURE() << error.what() << "\n" << pc_.Console().ScreenText();
    }
    EXPECT_TRUE(state_->steps.empty()) << state_->steps.size() << " steps left; screen:\n"
                                       << state_->lastScreen;
    return code;
  }
  // The screen on which the last key was typed.
  const std::string& LastScreen() const { return state_->lastScreen; }

 private:
  struct Step {
    uint16_t key;
    std::function<void(const Screen&)> look;
  };
  struct State {
    std::deque<Step> steps;
    sim::Nanos busySince = 0;  // when a key was last typed or waiting
    std::string lastScreen;
  };
  static constexpr sim::Nanos kSettled = 100 * sim::kMillisecond;

  static bool KeyboardIdle(sim::Machine& pc) {
    const uint32_t bda = uint32_t(kBiosDataSegment) << 4;
    return pc.Keyboard().Queued() == 0 &&
           pc.ReadWord(bda + kBdaKeyHead) == pc.ReadWord(bda + kBdaKeyTail);
  }
  static void Pace(sim::Machine& pc, std::shared_ptr<State> state) {
    if (state->steps.empty()) return;
    if (!KeyboardIdle(pc)) {
      state->busySince = pc.Now();
    } else if (state->steps.front().look == nullptr) {
      state->lastScreen = pc.Console().ScreenText();
      pc.Keyboard().Type(state->steps.front().key);
      state->steps.pop_front();
      state->busySince = pc.Now();
    } else if (pc.Now() - state->busySince >= kSettled) {
      const auto look = std::move(state->steps.front().look);
      state->steps.pop_front();
      look(Capture(pc));
    }
    pc.ScheduleAfter(sim::kMillisecond, [&pc, state] { Pace(pc, state); });
  }

  sim::Machine& pc_;
  std::shared_ptr<State> state_;
};

// Lines as ZORCFG writes them, each followed by CR LF.
inline std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

class SessionTest : public ::testing::Test {
 protected:
  std::string File(const std::string& name) {
    std::string content;
    return pc.Dos().Files().Get(name, content) ? content : "<missing>";
  }
  bool Exists(const std::string& name) { return pc.Dos().Files().Exists(name); }
  void Put(const std::string& name, const std::string& content) {
    pc.Dos().Files().Put(name, content);
  }

  sim::Machine pc;
  Session session{pc};
};

}  // namespace zorcfg_test
