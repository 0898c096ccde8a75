#pragma once

#include <filesystem>

#include "core/text_table.h"

namespace ferolin {

// TEMPORARY stand-in until the io work is merged.
void LoadTableFile(TextTable& table, const std::filesystem::path& file);
void SaveTableFile(const TextTable& table, const std::filesystem::path& file);

}  // namespace ferolin
