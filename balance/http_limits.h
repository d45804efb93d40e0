#pragma once

#include <chrono>
#include <cstddef>

// Bounds of one balance request. The server is outside the program and the
// request runs on the program's only thread, so no server may hold that
// thread or the program's memory without limit. Crossing any bound fails the
// request (and so the check shows the connection-error notice).
namespace balance {

// A status, header, chunk-size or trailer line longer than this (the CR
// before its LF counted) fails the request: no sane server needs more.
inline constexpr std::size_t kMaxLineBytes = 16384;

// All status and header lines of one reply, line ends counted, and apart
// from them the trailer lines of a chunked body: four maximal lines; real
// servers send well under 8 KiB.
inline constexpr std::size_t kMaxHeaderBlockBytes = 64 * 1024;

// The body: a balance reply is a few short lines; a megabyte is thousands of
// times that and still costs nothing to hold.
inline constexpr std::size_t kMaxBodyBytes = 1024 * 1024;

// Consecutive "100 Continue" replies before the real one: a server sends at
// most one; ten is already a server that will never answer.
inline constexpr int kMaxContinueReplies = 10;

// Cookies held at once: the commonly agreed minimum a client keeps per host;
// the balance server needs a handful at most, and every one is sent back.
// This bound fails nothing: at it, the cookie set longest ago gives way.
inline constexpr std::size_t kMaxCookies = 50;

// The whole request from start to end, connect included (the name lookup
// counts too, but cannot be cut short). Each single wait is bounded by
// the read time-out, but a server that sends a byte now and then would
// otherwise hold the check, and the program, for ever. Half a minute is as
// long as a user will wait for a tray utility to answer.
inline constexpr std::chrono::milliseconds kExchangeTimeLimit{30000};

// A 204, 1xx or 304 reply has no body: what arrives within this time after
// its head (a stray line end, a body sent anyway) is read and dropped, and
// nothing is waited for beyond it.
inline constexpr std::chrono::milliseconds kNoBodyDrainWait{100};

}  // namespace balance
