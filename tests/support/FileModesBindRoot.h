#pragma once
// Makes the file modes bind the calling thread even when it runs as root: the capabilities that
// let root pass over them (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH) leave the thread's effective set
// while the object lives and come back from its permitted set afterwards. The kernel then checks
// a read-only file or folder as it does for any user. Linux keeps capabilities per thread: other
// threads of the test are untouched. A process without those capabilities is left as it is.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

namespace ZarnTest {

class FileModesBindRoot {
public:
    FileModesBindRoot()
    {
        mHeader.version = _LINUX_CAPABILITY_VERSION_3;
        mHeader.pid = 0;
        if (::syscall(SYS_capget, &mHeader, mSaved) != 0)
            return;
        __user_cap_data_struct lowered[2] = { mSaved[0], mSaved[1] };
        constexpr uint32_t kOverrides
            = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
        lowered[0].effective &= ~kOverrides;
        mLowered = ::syscall(SYS_capset, &mHeader, lowered) == 0;
    }
    ~FileModesBindRoot()
    {
        if (mLowered)
            ::syscall(SYS_capset, &mHeader, mSaved);
    }
    FileModesBindRoot(const FileModesBindRoot&) = delete;
    FileModesBindRoot& operator=(const FileModesBindRoot&) = delete;

    /** Whether the overrides were lowered (false: the process had none, or capset refused). */
    bool lowered() const { return mLowered; }

private:
    __user_cap_header_struct mHeader {};
    __user_cap_data_struct mSaved[2] {};
    bool mLowered = false;
};

} // namespace ZarnTest
