#include "MarkupExportDfx.h"

#include "StrUtilsDfx.h"

#include <algorithm>

namespace {

// Both documents are put together in Windows-1252 with every character the markup
// needs as an ASCII reference, and turned into UTF-8 as a whole at the end.

// Character data of HTML or XML: the markup characters as entities; TAB and line
// breaks as references, so that no parser folds or drops them; the control
// characters neither format may carry as U+FFFD, the replacement character.
void AppendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\t':
            out += "&#9;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "&#xFFFD;";
            } else {
                out += c;
            }
        }
    }
}

void AppendHtmlRow(std::string& out, const std::vector<std::string>& row, std::size_t columns,
                   const char* cell) {
    out += "<tr>";
    for (std::size_t c = 0; c < columns; ++c) {
        out += '<';
        out += cell;
        out += '>';
        AppendEscaped(out, DfxExportCell(row, c));
        out += "</";
        out += cell;
        out += '>';
    }
    out += "</tr>\r\n";
}

void AppendXmlRow(std::string& out, const std::vector<std::string>& row, std::size_t columns,
                  const char* cellStart) {
    out += "   <Row>\r\n";
    for (std::size_t c = 0; c < columns; ++c) {
        const std::string& text = DfxExportCell(row, c);
        if (text.empty()) {
            out += "    <Cell/>\r\n";
            continue;
        }
        out += cellStart;
        AppendEscaped(out, text);
        out += "</Data></Cell>\r\n";
    }
    out += "   </Row>\r\n";
}

} // namespace

std::string DfxHtmlExportBytes(const TExportTable& table, std::string_view title) {
    const std::size_t columns = DfxExportColumnCount(table);
    std::string out = "<!DOCTYPE html>\r\n"
                      "<html>\r\n"
                      "<head>\r\n"
                      "<meta charset=\"utf-8\">\r\n"
                      "<title>";
    AppendEscaped(out, title.empty() ? "Export" : title);
    // Cells keep their spaces, TABs and line breaks on the screen as in the grid.
    out +=
        "</title>\r\n"
        "<style>\r\n"
        "table { border-collapse: collapse; font-family: Arial, sans-serif; font-size: 10pt; }\r\n"
        "th, td { border: 1px solid #a0a0a0; padding: 2px 6px; text-align: left; "
        "vertical-align: top; white-space: pre-wrap; }\r\n"
        "th { background: #e8e8e8; }\r\n"
        "</style>\r\n"
        "</head>\r\n"
        "<body>\r\n"
        "<table>\r\n"
        "<thead>\r\n";
    AppendHtmlRow(out, table.Captions, columns, "th");
    out += "</thead>\r\n"
           "<tbody>\r\n";
    for (const auto& row : table.Rows) {
        AppendHtmlRow(out, row, columns, "td");
    }
    out += "</tbody>\r\n"
           "</table>\r\n"
           "</body>\r\n"
           "</html>\r\n";
    return DfxAnsiToUtf8(out);
}

std::string DfxSpreadsheetXmlBytes(const TExportTable& table) {
    const std::vector<std::size_t> widths = DfxExportColumnChars(table);
    const std::size_t columns = widths.size();
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                      "<?mso-application progid=\"Excel.Sheet\"?>\r\n"
                      "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"\r\n"
                      " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\r\n"
                      " <Styles>\r\n"
                      "  <Style ss:ID=\"Caption\"><Font ss:Bold=\"1\"/></Style>\r\n"
                      " </Styles>\r\n";
    const std::size_t sheets = DfxExportSheetCount(table);
    for (std::size_t sheet = 0; sheet < sheets; ++sheet) {
        out += " <Worksheet ss:Name=\"Sheet" + std::to_string(sheet + 1) + "\">\r\n";
        out += "  <Table>\r\n";
        for (std::size_t width : widths) {
            // Points: about six a character of the default font, and a margin.
            out += "   <Column ss:Width=\"" + std::to_string((width + 2) * 6) + "\"/>\r\n";
        }
        AppendXmlRow(out, table.Captions, columns,
                     "    <Cell ss:StyleID=\"Caption\"><Data ss:Type=\"String\">");
        const TExportSheetRows rows = DfxExportSheetRows(table, sheet);
        for (std::size_t r = rows.First; r < rows.Last; ++r) {
            AppendXmlRow(out, table.Rows[r], columns, "    <Cell><Data ss:Type=\"String\">");
        }
        out += "  </Table>\r\n";
        out += " </Worksheet>\r\n";
    }
    out += "</Workbook>\r\n";
    return DfxAnsiToUtf8(out);
}
