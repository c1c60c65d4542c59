// The text form of the user profile (described in pmshapi.h), apart from any file handling.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace profile_detail {

using Section = std::map<std::string, std::string>;  // key -> value bytes
using Profile = std::map<std::string, Section>;      // application name -> its keys

// Nothing when the text is damaged; a profile without sections for empty text.
std::optional<Profile> ParseProfile(std::string_view text);

// Sections without keys are left out.
std::string FormatProfile(const Profile& profile);

}  // namespace profile_detail
