// The one error type of the system: its message is the text the client is shown.
#pragma once

#include <stdexcept>
#include <string>

namespace quarvo {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// Raised by the engine; the message is the engine's own, passed through unchanged.
class DatabaseError : public Error {
 public:
  DatabaseError(const std::string& message, std::string sql_state)
      : Error(message), sql_state_(std::move(sql_state)) {}
  const std::string& sql_state() const { return sql_state_; }

 private:
  std::string sql_state_;
};

// A value that cannot be read as the type asked for ("'abc' is not a valid integer value").
class ConversionError : public Error {
 public:
  using Error::Error;
};

}  // namespace quarvo
