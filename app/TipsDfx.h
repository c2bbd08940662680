// The tips of the Tip of the Day dialog: 22 texts in which "<b>" and "</b>"
// mark the words shown in bold.
#pragma once

#include <QString>

#include <string>
#include <vector>

// Position 1 is index 0. Positions 6, 9, 11, 16 and 17 are the maker's contact
// lines: telephone, general e-mail, support e-mail, web site, fax.
const std::vector<std::string>& DfxTips();

// The tip as rich text: only <b> and </b> are markup, every other character is
// shown as it stands.
QString DfxTipHtml(const std::string& tip);
