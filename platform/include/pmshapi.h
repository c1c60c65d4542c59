// The user profile: one byte string per application name and key, kept between runs.
//
// There is one profile per user, the file `$XDG_CONFIG_HOME/vidud/profile` (when XDG_CONFIG_HOME is
// unset, empty or not an absolute path: `$HOME/.config/vidud/profile`). The location is looked up
// afresh at every call. The file is text:
//
//     [application name]
//     key=00ff41
//
// A line `[name]` opens an application's section; each value is a line with its key, "=" and its
// bytes as lower-case hexadecimal digits (an empty value is `key=`). Names are written as their bytes
// except that "\" becomes "\\" and every byte below 0x20, 0x7F, "[", "]" and "=" becomes "\x" and two
// lower-case hexadecimal digits, so any name round-trips and no name can be taken for a section line
// or split at the wrong "=". Empty lines are ignored; any other line, a value before the first
// section, odd or non-hexadecimal digits or an unknown escape make the file damaged. A key that
// appears twice in a section keeps its last value.
//
// Every write takes an exclusive lock (flock on `profile.lock` beside the profile), reads the file
// again, applies the change, writes the whole profile into a temporary file, syncs it, renames it over
// the profile and syncs the directory. Two processes writing at once therefore lose nothing of each
// other, and a process killed at any moment leaves the old or the new profile, never a torn one. The
// profile is created with mode 0600, its directory with 0700.
//
// A damaged profile reads as empty. It is kept aside, renamed to `profile.damaged-YYYYMMDD-HHMMSS`
// (with "-2", "-3" ... appended should that name be taken), never deleted; the next write starts a
// fresh profile. A profile that exists but cannot be read, or is not a regular file, also reads as
// empty, but it is left where it is and every write fails, so that nothing the user cannot see is
// overwritten.
//
// A read followed by a write is one step for other processes only between PrfLockProfile and
// PrfUnlockProfile (this platform's own addition).
//
// The calls may be made from any thread; they are meant for the main thread.
#pragma once

#include "pmbase.h"

// The only profile handle: the current user's profile.
inline constexpr HINI HINI_USERPROFILE{0xFFFFFFFF};

// Copies the value of `key` under `app` into `buffer`, at most *bufferLength bytes, and sets
// *bufferLength to the number of bytes copied. A value longer than the buffer fills the buffer and
// the call still succeeds. Fails (FALSE, *bufferLength 0) when the value does not exist or an
// argument is missing.
BOOL PrfQueryProfileData(HINI hini, PCSZ app, PCSZ key, PVOID buffer, ULONG* bufferLength);

// Sets *dataLength to the length of the value of `key` under `app`. Fails when it does not exist.
BOOL PrfQueryProfileSize(HINI hini, PCSZ app, PCSZ key, ULONG* dataLength);

// Stores `length` bytes from `data` as the value of `key` under `app`, replacing any earlier value.
// With `data` NULL the key is deleted; with `key` and `data` both NULL the whole application is. A
// section whose last key is deleted disappears. Deleting what does not exist succeeds. Fails (FALSE)
// when the profile's directory cannot be created or written, when the existing profile cannot be
// read, or when the new profile cannot be written completely; the old profile is then left as it was.
BOOL PrfWriteProfileData(HINI hini, PCSZ app, PCSZ key, const void* data, ULONG length);

// One value for PrfWriteProfileValues, with the meaning of PrfWriteProfileData's arguments.
struct PRFVALUE {
  PCSZ pszApp;
  PCSZ pszKey;
  const void* pData;
  ULONG cbData;
};

// Applies every value as PrfWriteProfileData would, in their order, as one replacement of the
// profile (this platform's own addition): a process killed at any moment leaves all of them or none.
// Fails, and changes nothing, when any value's arguments are invalid or when PrfWriteProfileData
// would fail.
BOOL PrfWriteProfileValues(HINI hini, const PRFVALUE* values, ULONG count);

// Keeps a copy of the profile as it is now beside it, named as a damaged profile is set aside
// (`profile.damaged-...`), and leaves the profile in place (this platform's own addition): for a
// caller that found one of its values damaged before it replaces that value. No second copy is made
// while one with the same bytes is kept. Fails when there is no profile or the copy cannot be made.
BOOL PrfKeepProfileCopy(HINI hini);

// Holds the profile's lock for this process until the matching PrfUnlockProfile, so that what the
// process reads and then writes meanwhile is one step for every other process; their writes wait.
// Pairs may nest. Another thread's write waits as well. Fails (FALSE, nothing held) when the
// profile's directory cannot be created or its lock file cannot be opened; calls made then work as
// without it.
BOOL PrfLockProfile(HINI hini);
// Ends one PrfLockProfile, on the thread that made it; the lock is let go with the outermost one.
// FALSE when this thread holds no such lock.
BOOL PrfUnlockProfile(HINI hini);
