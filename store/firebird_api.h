// Internal to store/: the engine's master interface and the one place where its
// status vectors become DatabaseError.
#pragma once

#include <firebird/Interface.h>

#include <string>
#include <utility>

#include "store/errors.h"

namespace quarvo::fb {

Firebird::IMaster* Master();
Firebird::IUtil* Util();

// Turns the engine's error into DatabaseError, keeping its own message text.
[[noreturn]] void Raise(const Firebird::FbException& e);

// True for errors after which the attachment is no longer usable.
bool IsConnectionLost(const Firebird::FbException& e);

// Owns a ThrowStatusWrapper for one sequence of calls.
class Status {
 public:
  Status() : status_(Master()->getStatus()) {}
  ~Status() { status_.dispose(); }
  Status(const Status&) = delete;
  Status& operator=(const Status&) = delete;
  Firebird::ThrowStatusWrapper* operator&() { return &status_; }
  Firebird::ThrowStatusWrapper* get() { return &status_; }

 private:
  Firebird::ThrowStatusWrapper status_;
};

// Runs f, turning the engine's exceptions into DatabaseError.
template <typename F>
auto Call(F&& f) -> decltype(f()) {
  try {
    return std::forward<F>(f)();
  } catch (const Firebird::FbException& e) {
    Raise(e);
  }
}

// Releases a reference-counted interface or disposes a disposable one on scope exit.
template <typename T>
struct Released {
  T* p = nullptr;
  Released() = default;
  explicit Released(T* ptr) : p(ptr) {}
  ~Released() {
    if (p) p->release();
  }
  Released(const Released&) = delete;
  Released& operator=(const Released&) = delete;
  Released(Released&& other) noexcept : p(std::exchange(other.p, nullptr)) {}
  T* operator->() const { return p; }
  T* get() const { return p; }
};

template <typename T>
struct Disposed {
  T* p = nullptr;
  explicit Disposed(T* ptr) : p(ptr) {}
  ~Disposed() {
    if (p) p->dispose();
  }
  Disposed(const Disposed&) = delete;
  Disposed& operator=(const Disposed&) = delete;
  T* operator->() const { return p; }
  T* get() const { return p; }
};

}  // namespace quarvo::fb
