#pragma once

#include <unistd.h>

// While it lives, a test that runs as root acts as the user "nobody", whom file permissions stop
// (root reads a folder of mode 000 all the same). Only the effective ids change, so the
// destructor brings root back. As any other user it does nothing.
class Unprivileged
{
public:
    static constexpr uid_t Nobody = 65534;

    Unprivileged() : m_wasRoot(::geteuid() == 0)
    {
        m_active = !m_wasRoot || (::setegid(Nobody) == 0 && ::seteuid(Nobody) == 0);
    }
    ~Unprivileged()
    {
        if (m_wasRoot) {
            [[maybe_unused]] const int user = ::seteuid(0);
            [[maybe_unused]] const int group = ::setegid(0);
        }
    }
    Unprivileged(const Unprivileged&) = delete;
    Unprivileged& operator=(const Unprivileged&) = delete;

    bool active() const { return m_active; }

private:
    bool m_wasRoot;
    bool m_active;
};
