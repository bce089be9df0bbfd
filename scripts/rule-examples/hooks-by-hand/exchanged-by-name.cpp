// The lock function kept at namespace scope and replaced by name, outside
// its scope class.
#include <atomic>

struct flock;
using LockControlFunction = int (*)(int fd, int command, struct flock* lock);

namespace {

int SystemLockControl(int, int, struct flock*)
{
    return 0;
}

std::atomic<LockControlFunction> s_lockControl{&SystemLockControl};

}  // namespace

LockControlFunction UseLockFunction(LockControlFunction f)
{
    return s_lockControl.exchange(f);
}
