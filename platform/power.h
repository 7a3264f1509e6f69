#pragma once
// Power and session control: suspend, the monitor, the screen saver, and
// leaving Windows. The built-ins decide what to do; this interface only does
// it, so that tests can put a recording stand-in in its place and the
// destructive calls never run in a test.

#include <cstdint>
#include <memory>

#include "platform/failure.h"

namespace kobu::platform {

// Flags of ExitSystem, with the values the system uses (log-off is 0).
inline constexpr std::uint32_t kExitShutdown = 1;
inline constexpr std::uint32_t kExitReboot = 2;
inline constexpr std::uint32_t kExitForce = 4;
inline constexpr std::uint32_t kExitPowerOff = 8;

class PowerControl {
 public:
  virtual ~PowerControl() = default;
  // The process may shut the machine down (NT systems need the privilege).
  virtual Status EnableShutdownPrivilege() = 0;
  // standby: stand-by; otherwise hibernate.
  virtual Status Suspend(bool standby, bool force) = 0;
  // 1: low power, 2: off, -1: on.
  virtual Status SetMonitorPower(int level) = 0;
  // Tells the system that the display is needed now (where it offers that).
  virtual Status KeepDisplayOn() = 0;
  virtual Status StartScreenSaver() = 0;
  virtual Status ExitSystem(std::uint32_t flags) = 0;
};

// The real one of the build (the native build's does nothing and says so).
std::unique_ptr<PowerControl> SystemPowerControl();

}  // namespace kobu::platform
