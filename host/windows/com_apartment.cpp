#include "windows/com_apartment.h"

#include <objbase.h>

namespace larkmend::host::windows {

ComApartment::ComApartment()
    : m_entered(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
{
}

ComApartment::~ComApartment()
{
    // Only an initialisation that succeeded is balanced.
    if (m_entered)
        CoUninitialize();
}

} // namespace larkmend::host::windows
