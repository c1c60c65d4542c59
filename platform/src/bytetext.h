// Text at the API is bytes meant as UTF-8, but file names are whatever bytes the file system holds.
// A ByteText keeps those bytes whole while Qt shows them: each byte that is not part of a valid
// UTF-8 sequence is shown as U+FFFD, and an edit of the shown text keeps the bytes it did not touch.
#pragma once

#include <QString>
#include <string>
#include <vector>

struct ByteText {
  std::string bytes;
  QString shown;
  // at[i] is the offset in `bytes` of the character that shown[i] belongs to; at[shown.size()] is
  // bytes.size(). Both halves of a surrogate pair hold the offset of their character.
  std::vector<size_t> at;
};

ByteText ByteTextOf(std::string bytes);

// The bytes after the shown text became `edited`: the unchanged start and end keep their bytes,
// what lies between is the UTF-8 of what the user put there.
ByteText ByteTextEdited(const ByteText& before, const QString& edited);

// A window title made of bytes: control characters, which would break the title bar's one line, are
// shown as escapes ("\n", "\t", "\x1B"), and bytes that are not UTF-8 as U+FFFD.
QString TitleFromBytes(const std::string& bytes);
