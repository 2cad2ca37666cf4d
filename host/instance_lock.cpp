/*
 * Opens or creates the lock file in the program folder and takes a non-blocking exclusive flock.
 * On any failure fd_ stays -1, so Held() reports false.
 */
#include "host/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace quarvo {

InstanceLock::InstanceLock(const std::string& program_folder) {
  const std::string path = program_folder + "SoftServQuarvo1.OnlyOne.lock";
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return;
  }
  fd_ = fd;
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace quarvo
