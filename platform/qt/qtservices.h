// The Qt implementations of every platform component, as the program uses them.
#pragma once

#include "platform/services.h"

#include <memory>

namespace folioweld::platform {

class QtServices
{
public:
    QtServices();
    ~QtServices();
    Services services();

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace folioweld::platform
