// Permission bits for tests that need a folder or file the program may not
// read. Root may read everything through two capabilities; dropping them
// from the thread's effective set for a scope makes the bits count for root
// too, so those tests run under any user.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace folioweld::fixtures {

class PermissionBitsApply
{
public:
    PermissionBitsApply()
    {
        m_saved = capabilities();
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3];
        std::copy(std::begin(m_saved.data), std::end(m_saved.data), data);
        data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        set(data);
    }
    ~PermissionBitsApply() { set(m_saved.data); }
    PermissionBitsApply(const PermissionBitsApply &) = delete;
    PermissionBitsApply &operator=(const PermissionBitsApply &) = delete;

private:
    struct Saved {
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3];
    };

    static Saved capabilities()
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        Saved saved{};
        ::syscall(SYS_capget, &header, saved.data);
        return saved;
    }

    static void set(__user_cap_data_struct *data)
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        ::syscall(SYS_capset, &header, data);
    }

    Saved m_saved;
};

} // namespace folioweld::fixtures
