#pragma once

// The pages of the Getting Started flow. Only the views hold a value of it: it is
// never stored, sent or turned into a number, and the order of the cases plays
// no part in the flow (the pages' buttons fix that).
enum class LaunchScreen { accessibility, formatting, paste, preview, search, settings, startup, welcome };
