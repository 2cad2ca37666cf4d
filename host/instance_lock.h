// One server per program folder: an exclusive lock on a file there, held for
// the life of the process (the kernel lets go of it when the process ends).
#pragma once

#include <string>

namespace quarvo {

class InstanceLock {
 public:
  // Tries to take the lock; Held() tells whether it succeeded.
  explicit InstanceLock(const std::string& program_folder);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace quarvo
