#pragma once

namespace zel::modsim {

// The rate in bits per second that the host has set on the slave side of
// the pty whose master is `masterFd`, any rate included (not just the B-
// constants); 0 when it cannot be read.
int HostLineRate(int masterFd);

}  // namespace zel::modsim
