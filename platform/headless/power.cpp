#include "platform/power.h"

#include <cerrno>

namespace kobu::platform {

namespace {

// The native build never suspends or shuts down the machine it runs on.
class NoPowerControl final : public PowerControl {
 public:
  Status EnableShutdownPrivilege() override { return Unavailable(); }
  Status Suspend(bool, bool) override { return Unavailable(); }
  Status SetMonitorPower(int) override { return Unavailable(); }
  Status KeepDisplayOn() override { return Unavailable(); }
  Status StartScreenSaver() override { return Unavailable(); }
  Status ExitSystem(std::uint32_t) override { return Unavailable(); }

 private:
  static Status Unavailable() { return KOBU_FAILURE("power control", ENOSYS); }
};

}  // namespace

std::unique_ptr<PowerControl> SystemPowerControl() { return std::make_unique<NoPowerControl>(); }

}  // namespace kobu::platform
