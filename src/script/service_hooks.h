// The platform services' constants and variables, which the services module
// adds after the built-in ones.
#pragma once

/// The services module installs both; the null row adds nothing.
struct ServiceHooks {
    static constexpr const char* kName = "platform services";
    /// Platform constants (os_*, device_*, ...), added after the built-ins.
    void (*initConstants)() = [] {};
    /// The six read-only variables (os_type ...), registered as the last step
    /// of the game-wide list.
    void (*initVariables)() = [] {};
};
extern ServiceHooks g_ServiceHooks;
