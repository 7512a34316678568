#pragma once

namespace larkmend::host::windows {

// COM for the main thread, as a single-threaded apartment (the system's dialogs and the web engine need it),
// for as long as the object lives. A failure does not stop the program.
class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool m_entered;
};

} // namespace larkmend::host::windows
