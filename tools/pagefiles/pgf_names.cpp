// Page files without the PNG library: the sides and names of printed pages,
// their lines, PBM bytes and text files; compiled into the Windows test host too.
#include "pgf.h"

#include <cstdio>
#include <fstream>

std::vector<std::string> pgf_Sides(const std::vector<SimPage> &printed)
{
    // A group gives its first sides (one sheet's, or two of a four-page group)
    // before their backs.
    std::vector<std::string> sides;
    size_t fronts = 0;
    for (const SimPage &page : printed) {
        bool first = (page.duplexFirst & 0x80) != 0;
        sides.push_back(first ? "front" : fronts ? "back" : "simplex");
        if (first)
            fronts++;
        else if (fronts)
            fronts--;
    }
    return sides;
}

std::string pgf_PageName(size_t number, const SimPage &page, const std::string &side)
{
    char name[96];
    std::snprintf(name, sizeof(name), "page%04u-job%u-copy%u-%s-tray%u", (unsigned)number, (unsigned)page.job,
                  (unsigned)page.copy, side.c_str(), (unsigned)page.source);
    return name;
}

std::string pgf_PrintedLine(size_t number, const SimPage &page, const std::string &side, const std::string &name)
{
    char line[240];
    std::snprintf(line, sizeof(line), "page %u: job %u, page %u, copy %u of %u, side %s, tray %u, %u x %u dots%s%s%s\n",
                  (unsigned)number, (unsigned)page.job, (unsigned)page.index + 1, (unsigned)page.copy,
                  (unsigned)page.copies, side.c_str(), (unsigned)page.source, (unsigned)page.width,
                  (unsigned)page.height, name.empty() ? "" : " -> ", name.c_str(), name.empty() ? "" : ".pbm");
    return line;
}

std::string pgf_Pbm(DWORD width, DWORD height, const BYTE *bits, size_t stride)
{
    std::string pbm = "P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
    size_t row = (width + 7) / 8;
    for (DWORD y = 0; y < height; ++y)
        pbm.append(reinterpret_cast<const char *>(bits + y * stride), row);
    return pbm;
}

BOOL pgf_WriteText(const std::string &path, const std::string &text)
{
    std::ofstream file(path, std::ios::binary);
    file.write(text.data(), (std::streamsize)text.size());
    file.close();
    return file ? TRUE : FALSE;
}

BOOL pgf_IsPageFile(const std::string &name)
{
    bool png = name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
    bool pbm = name.size() > 4 && name.compare(name.size() - 4, 4, ".pbm") == 0;
    return name.size() >= 12 && name.compare(0, 4, "page") == 0 && (png || pbm) &&
           name.find_first_not_of("0123456789", 4) >= 8;
}
