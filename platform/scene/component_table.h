#pragma once
// The component types a scene file can name, with their fields and default
// values, as rows of a Markdown table (docs/scene-format.md holds them; the
// game prints them with --components).

#include <string>

namespace solvane {

std::string ComponentTableRows();

// `text` made safe for a cell of a Markdown table ('|' escaped).
std::string MarkdownTableCell(std::string text);

}  // namespace solvane
