// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

// The demo dealer's sign-in: written by the demo generator, looked up by the handlers in demo
// mode, so that they need not link the generator.

namespace Mervak::Server {

// The sign-in of the demo: every unknown computer becomes this dealer in demo mode.
inline constexpr char DemoUserName[] = "DEMO";
inline constexpr char DemoPassword[] = "DEMO";

} // namespace Mervak::Server
