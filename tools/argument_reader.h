// Command-line arguments read as --name VALUE or --name=VALUE, for the host tools' options.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/options.h"

namespace zorpc {

// Splits "--name=value" and takes the value from the next argument otherwise.
class ArgumentReader {
 public:
  explicit ArgumentReader(const std::vector<std::string>& arguments) : arguments_(arguments) {}

  bool Next(std::string& name) {
    if (index_ == arguments_.size()) return false;
    name = arguments_[index_++];
    inlineValue_.reset();
    const size_t equals = name.find('=');
    if (name.rfind("--", 0) == 0 && equals != std::string::npos) {
      inlineValue_ = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    return true;
  }

  std::string Value(const std::string& name) {
    if (inlineValue_) return *inlineValue_;
    if (index_ == arguments_.size()) throw UsageError(name + " needs a value");
    return arguments_[index_++];
  }

  void NoValue(const std::string& name) const {
    if (inlineValue_) throw UsageError(name + " takes no value");
  }

 private:
  const std::vector<std::string>& arguments_;
  size_t index_ = 0;
  std::optional<std::string> inlineValue_;
};

}  // namespace zorpc
