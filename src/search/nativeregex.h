// An expression typed for rows shown in a code page that is not ASCII below 128 (the EBCDIC pages),
// written again over the page's own bytes, so that its rows are searched as they are instead of
// being mapped byte by byte first.
#pragma once

#include <platform.h>
#include <regexput.h>

#include <string>

#include "codepage/codepage.h"

// `text` (Perl syntax, UTF-8) as an expression over the bytes of `page` that means what `text`
// means over rows put through the page's row map: every literal character becomes its byte, every
// bracket class and escape that names code points (\h \v \N \p) the explicit list of the bytes it
// takes there, and the rest (groups, quantifiers, anchors, \d \w \s \b, back-references, flags)
// stays as typed, its meaning given by the page's own tables. False when the page needs no map, a
// character has no byte there, or the expression holds anything not translated for certain
// (extended mode, verbs, callouts, conditionals, \R \X \C, \ and a number of two digits, ...).
bool NativeExpression(const char* text, const CodePage& page, std::string* out);

// NativeExpression compiled over the page's own bytes, NUL its newline (so "." "$" \Z and (?m)
// mean in a row of the line-end formats what they mean in the mapped row). nullptr where
// NativeExpression says no or the result does not compile; reports nothing.
Regex* CompileForOwnBytes(const char* text, const CodePage& page);
