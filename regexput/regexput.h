/* Regular expressions for the search: compile an expression once, then test it against one
 * NUL-terminated row at a time. Expressions use Perl syntax and match bytes, not characters, so a
 * row in any code page is searched byte for byte. Matching is bounded: an expression whose
 * backtracking runs away ends as "no match" instead of hanging the search.
 *
 * Threads: compile and free on one thread (the main thread); execute may run on another thread, as
 * long as nobody else uses that compiled object at the same time. Each compiled object carries its
 * own match state, so different objects can be executed on different threads at once. */
#ifndef REGEXPUT_H
#define REGEXPUT_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A compiled expression. Only the members below are public; the rest of the object is private to
 * the module. The search finds the column of a hit as matchStart minus the row it passed, so
 * matchStart must stay the first member. */
typedef struct Regex {
  /* After a match: the first byte of the match inside the row given to RegexExecute.
   * After no match: NULL. */
  const char* matchStart;
  /* After a match: the byte just past the match (equal to matchStart for an empty match).
   * After no match: NULL. */
  const char* matchEnd;
} Regex;

/* Compiles a NUL-terminated expression. Returns an object owned by the caller (release it with
 * RegexFree), or NULL when the expression is invalid; in that case the error-report routine is
 * called once with a text that says what is wrong and where, such as
 * "missing closing parenthesis at offset 4". */
Regex* RegexCompile(const char* expression);

/* What the bytes of a code page other than ASCII are, so that letters, digits, classes such as \w
 * and [:alpha:], and case-insensitive matching ((?i)) mean that code page's characters: classes
 * holds REGEX_CHAR_* flags per byte, otherCase the byte of the same letter in the other case (or
 * the byte itself). The expression's syntax stays ASCII. */
enum {
  REGEX_CHAR_LETTER = 0x01,
  REGEX_CHAR_UPPER = 0x02,
  REGEX_CHAR_LOWER = 0x04,
  REGEX_CHAR_DIGIT = 0x08,
  REGEX_CHAR_SPACE = 0x10,
  REGEX_CHAR_PUNCT = 0x20,
  REGEX_CHAR_CONTROL = 0x40
};
typedef struct RegexCharset {
  unsigned char classes[256];
  unsigned char otherCase[256];
} RegexCharset;

/* RegexCompile for rows whose bytes are described by `charset` (NULL: as RegexCompile). The
 * charset is copied; it need not outlive the call. */
Regex* RegexCompileCharset(const char* expression, const RegexCharset* charset);

/* Options of RegexCompileOver. */
enum {
  REGEX_NEWLINE_NUL = 0x01, /* NUL, not LF, is the newline that "." "$" \Z \N and (?m) know */
  REGEX_QUIET = 0x02        /* an invalid expression is refused without a report */
};

/* RegexCompileCharset for rows whose bytes sit elsewhere than `charset` describes them: row byte b is
 * described at place map[b] (`map` a permutation of the 256 bytes, copied; NULL: every byte at its
 * own place). The expression's own bytes and escapes are row bytes, so the rows need no mapping:
 * the tables (classes, \w, case partners) are the charset's carried through the map, the word
 * character "_", the hex letters and the space included. `options` holds REGEX_* options. */
Regex* RegexCompileOver(const char* expression, const RegexCharset* charset, const unsigned char* map,
                        unsigned options);

/* Nonzero when `regex` was compiled by RegexCompileOver with a map: it reads the rows' own bytes. */
uint16_t RegexReadsOwnBytes(const Regex* regex);

/* RegexCompile for rows of UTF-8 text: the expression and the row are characters, classes and
 * case follow Unicode, and bytes that are not well-formed UTF-8 match nothing but never stop the
 * search. Offsets stay byte offsets. */
Regex* RegexCompileUtf8(const char* expression);

/* Tests the NUL-terminated line against the compiled expression and returns nonzero when it
 * matches; only the leftmost match counts. On a match, matchStart and matchEnd are set (see above),
 * *startOffset receives the match's byte offset in the line and *endOffset the offset just past it,
 * each capped at 0xFFFF. On no match both places receive 0. Either place may be NULL.
 * A NULL regex or line, and a match abandoned at the module's limits, count as no match. */
uint16_t RegexExecute(Regex* regex, const char* line, uint16_t* startOffset, uint16_t* endOffset);

/* Tests the `length` bytes at `text` (no NUL needed; a NUL among them is a byte like any other)
 * and returns nonzero when they match; sets matchStart and matchEnd as RegexExecute does. */
uint16_t RegexExecuteSpan(Regex* regex, const char* text, size_t length);

/* Options of RegexExecuteFrom. */
enum {
  REGEX_TEXT_GOES_ON = 0x01 /* the text is only the start of the row: its end is no end of the row */
};
/* Results of RegexExecuteFrom. */
enum { REGEX_NO_MATCH = 0, REGEX_MATCH = 1, REGEX_UNDECIDED = 2 };

/* Tests the `length` bytes at `text` for the leftmost match that starts at byte `start` or later;
 * the bytes before `start` are still the row's, for "^", \b and lookbehinds. REGEX_MATCH sets
 * matchStart and matchEnd as RegexExecuteSpan does. With REGEX_TEXT_GOES_ON a match that would have
 * to look past the end ("$", \z, \b, a repeat or a lookahead reaching it) cannot be told from the
 * text: the first such start gives REGEX_UNDECIDED, with matchStart there and matchEnd at the end. */
uint16_t RegexExecuteFrom(Regex* regex, const char* text, size_t length, size_t start, unsigned options);

/* Releases a compiled expression; NULL is ignored. */
void RegexFree(Regex* regex);

/* The routine that hears about invalid expressions: it is given the context pointer installed with
 * it and the error text (valid only during the call). */
typedef void (*RegexErrorReport)(void* context, const char* message);

/* Installs the error-report routine and its context. NULL restores the default, which does
 * nothing. The routine is called on the thread that calls RegexCompile. */
void RegexSetErrorReport(RegexErrorReport report, void* context);

#ifdef __cplusplus
}
#endif

#endif /* REGEXPUT_H */
