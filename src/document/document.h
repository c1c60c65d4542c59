// The document store: the one file being viewed, held whole in memory with a table of its line
// starts, loaded in the background, and read one display row at a time (a text line or a hex row).
// No window code: the store needs only the kernel part of the platform.
#pragma once

#include "pmbase.h"
#include "pmdos.h"

// Results of the row operations (GetDisplayLine, QueryExtent).
inline constexpr USHORT DOCUMENT_OK = 0;
inline constexpr USHORT DOCUMENT_FAILED = 0xFFFF;

// The most lines the store records; with row numbers of 16 bits every one of them is reachable.
inline constexpr ULONG MAX_LINES = 65536;
// The most rows QueryExtent reports in hex mode: rows past this cannot be addressed.
inline constexpr ULONG MAX_HEX_ROWS = 65536;
// A hex row: 79 characters, followed by a NUL that the length does not count.
inline constexpr USHORT HEX_ROW_LENGTH = 79;

// Opens `fileName` read-only as the one document, replacing the one open before (which is gone
// whatever the outcome). Reads at once until `wantedLines` lines are known (the table holds at most
// MAX_LINES, so a larger wish stops when it is full) or the first MiB has been read, whichever comes
// first; a background loader at the lowest priority reads the rest as fast as the file system gives. On success writes
// the number of lines known to *linesAvailable (which may be null) and returns NO_ERROR. Failures leave the store empty
// and return:
//   ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_FILENAME_EXCED_RANGE
//     as the system reports them for the name;
//   ERROR_ACCESS_DENIED for a directory;
//   ERROR_OPEN_FAILED for anything that is not a regular file (FIFO, socket, device), for a file of
//     4 GiB or more, and for other system errors;
//   ERROR_NOT_ENOUGH_MEMORY when the buffer or the line table cannot be allocated.
// Opening, closing, stopping and releasing are called from one thread (the window's).
APIRET OpenDocument(const char* fileName, ULONG wantedLines, ULONG* linesAvailable);

// Opens the stream `fd` (a pipe, a socket, standard input) as the one document, replacing the one
// open before, and takes the descriptor over: it is closed at the stream's end, when the document is
// closed, or at once on failure. Reads at once only what has already arrived, never waiting, until
// `wantedLines` lines are known or FIRST_SCREEN_BUDGET bytes were read; a background loader reads the
// rest as it arrives, until the stream ends, fails, or reaches 4 GiB less one byte (what has arrived
// stays). The size and the extent grow with what has arrived. Writes the lines known to
// *linesAvailable (which may be null). Returns NO_ERROR, ERROR_OPEN_FAILED for a negative `fd`, or
// ERROR_NOT_ENOUGH_MEMORY when no buffer could be reserved; failures leave the store empty.
APIRET OpenDocumentStream(int fd, ULONG wantedLines, ULONG* linesAvailable);

// StopLoader, then ReleaseDocument.
void CloseDocument();

// Asks a running loader to stop and returns once it has ended (a stream's loader within about a
// tenth of a second, even while no data comes); what was read stays. Returns at once when no loader
// runs.
void StopLoader();

// Closes the file if it is open and leaves the store empty. Memory a reader is still copying from is
// freed only when that reader has finished.
void ReleaseDocument();

// Copies display row `row` into `buffer`, which takes at most `maxLength` characters, and writes its
// length. Text mode: the line's bytes without its line end and without a terminator, cut at
// maxLength. Hex mode: the HEX_ROW_LENGTH characters of the dump of bytes row × 16 to row × 16 + 15,
// then a NUL; maxLength must be at least HEX_ROW_LENGTH. A row not loaded yet is waited for (a thread
// that must not wait asks QueryReadyRows first). Returns DOCUMENT_OK, or DOCUMENT_FAILED for a row past the end (in hex
// mode the length is then still set to HEX_ROW_LENGTH), a short hex buffer, no document, or a store whose lock cannot
// be had within 20 seconds. Safe on any thread.
USHORT GetDisplayLine(USHORT row, char* buffer, USHORT maxLength, USHORT* length);

// The document's extent: rows (text lines found so far, at most MAX_LINES; or hex rows of the whole
// file, at most MAX_HEX_ROWS), width in characters (widest line measured so far; HEX_ROW_LENGTH in hex
// mode) and loaded (1 once loading has ended, else 0). Null places are skipped. Returns DOCUMENT_OK,
// or DOCUMENT_FAILED without writing anything when the store's lock cannot be had within 20 seconds.
// Safe on any thread.
USHORT QueryExtent(ULONG* rows, ULONG* width, ULONG* loaded);

// How many rows, from the first, GetDisplayLine gives now without waiting for the loader (in text
// mode the last of them may still grow). 0 when the store's lock cannot be had. Safe on any thread.
ULONG QueryReadyRows();
// How many bytes of the document have been read (of a stream: have arrived so far). 0 when the
// store's lock cannot be had. Safe on any thread.
ULONG QueryBytesRead();
// Waits at most `limitMs` until the first `rows` rows can be read without waiting, or loading has
// ended; TRUE when either holds. A thread that must stay responsive waits in such short steps.
BOOL WaitForReadyRows(ULONG rows, ULONG limitMs);

// Chooses text lines (FALSE) or hex rows (TRUE) for the two operations above. Survives opening and
// closing files.
void SetHexMode(BOOL hexMode);
