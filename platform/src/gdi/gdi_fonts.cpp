// EnumFontFamiliesW over the font list of the system root (plt/fonts.h), and
// the mapper that chooses the face a logical font draws with.
#include "engine/eng_font_internal.h"

#include "windows.h"
#include "win_gdi.h"
#include "plt/fonts.h"
#include "plt/root.h"
#include "plt/text.h"

#include "plt/fontobj.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// One line of the font list, as gdi_ParseFaces reads it. gdi_Describe turns it into enumeration
// records and gdi_MapFaceIn picks among those that name a file.
struct GdiFace {
    std::u16string family, fullName, style;
    DWORD type;
    BYTE charset;
    std::string file;  // host path; empty: the face cannot be realized
};

// Used by gdi_ReadFaces when the root's list cannot be read. These lines stop after the kind
// field, so the faces are enumerated but have no file, and plt_MapFace returns false for them.
const char kBuiltInFonts[] =
    "Arial|Arial|Regular|truetype\n"
    "Arial|Arial Bold|Bold|truetype\n"
    "Courier New|Courier New|Regular|truetype\n"
    "Courier New|Courier New Bold|Bold|truetype\n"
    "Times New Roman|Times New Roman|Regular|truetype\n"
    "Times New Roman|Times New Roman Bold|Bold|truetype\n";

// Font type of a kind word; 0 for an unknown word.
DWORD gdi_KindType(const std::string &kind)
{
    if (kind == "truetype")
        return TRUETYPE_FONTTYPE;
    if (kind == "device")
        return DEVICE_FONTTYPE;
    if (kind == "raster")
        return RASTER_FONTTYPE;
    // The match is exact and case-sensitive. The zero makes gdi_ParseFaces drop the line.
    return 0;
}

// The faces of a list's text; malformed lines are skipped.
std::vector<GdiFace> gdi_ParseFaces(const std::string &text)
{
    std::vector<GdiFace> faces;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        // A list with CR LF line ends would otherwise carry the CR into the last field, spoiling
        // the kind word or the file name.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        size_t from = 0;
        // Empty fields are kept, so positions hold: "A|A|Bold|truetype||x.ttf" gives six fields
        // with the charset empty and the file still at index 5.
        for (;;) {
            size_t bar = line.find('|', from);
            fields.push_back(line.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
            if (bar == std::string::npos)
                break;
            from = bar + 1;
        }
        // Four fields are required; charset and file are optional. The sizes are strict limits
        // because gdi_Describe copies the names into fixed arrays and needs room for the
        // terminator.
        if (fields.size() < 4 || fields[0].empty() || fields[0].size() >= LF_FACESIZE ||
            fields[1].size() >= LF_FULLFACESIZE || fields[2].size() >= LF_FACESIZE)
            continue;
        GdiFace face;
        face.type = gdi_KindType(fields[3]);
        if (!face.type)
            continue;
        face.family = plt_FromUtf8(fields[0]);
        face.fullName = plt_FromUtf8(fields[1]);
        face.style = plt_FromUtf8(fields[2]);
        // An absent or empty charset becomes DEFAULT_CHARSET. Text that is no number gives 0
        // through atoi.
        face.charset = fields.size() > 4 && !fields[4].empty() ? (BYTE)std::atoi(fields[4].c_str()) : DEFAULT_CHARSET;
        // A bare name is looked up in the build's font directory, while a name holding a slash is
        // taken as a path as it stands.
        if (fields.size() > 5 && !fields[5].empty())
            face.file = fields[5].find('/') == std::string::npos ? plt_BuildFontFile(fields[5]) : fields[5];
        // The limits are tested again on the converted names, since it is their length in WCHARs
        // that gdi_Describe copies without a check of its own.
        if (face.family.size() >= LF_FACESIZE || face.fullName.size() >= LF_FULLFACESIZE ||
            face.style.size() >= LF_FACESIZE)
            continue;
        faces.push_back(face);
    }
    return faces;
}

// The faces of the root's list (or the built-in list), parsed again only when
// its text changes: every text drawn maps its font through them.
std::shared_ptr<const std::vector<GdiFace>> gdi_ReadFaces()
{
    // The file is read on each call so that a changed list takes effect at once; the text
    // comparison below saves just the parsing.
    std::string text;
    if (!plt_ReadFile(plt_FontListPath(), text))
        text = kBuiltInFonts;
    static std::mutex lock;
    static std::string parsedText;
    static std::shared_ptr<const std::vector<GdiFace>> parsed;
    {
        std::lock_guard<std::mutex> hold(lock);
        // The test of parsed matters on the first call: an empty text would equal the still empty
        // parsedText and a null list would be returned.
        if (parsed && text == parsedText)
            return parsed;
    }
    // Parsing runs outside the lock, so two threads may both parse and the later one to store
    // wins. Callers share ownership of the list they got, which stays alive after a replacement.
    auto faces = std::make_shared<const std::vector<GdiFace>>(gdi_ParseFaces(text));
    std::lock_guard<std::mutex> hold(lock);
    parsedText = text;
    parsed = faces;
    return faces;
}

// Case-insensitive comparison of a face's family with a requested one.
bool gdi_SameFamily(const std::u16string &family, LPCWSTR wanted)
{
    return lstrcmpiW(family.c_str(), wanted) == 0;
}

// Fills the records handed to a callback for one face.
void gdi_Describe(const GdiFace &face, ENUMLOGFONTW *font, NEWTEXTMETRICW *metrics)
{
    // The zero fill also supplies the terminators of the three names, which are copied below
    // without them.
    std::memset(font, 0, sizeof(*font));
    std::memset(metrics, 0, sizeof(*metrics));
    bool bold = face.style.find(u"Bold") != std::u16string::npos;
    bool italic = face.style.find(u"Italic") != std::u16string::npos;
    font->elfLogFont.lfHeight = 16;
    font->elfLogFont.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    font->elfLogFont.lfItalic = italic ? 1 : 0;
    font->elfLogFont.lfCharSet = face.charset;
    std::memcpy(font->elfLogFont.lfFaceName, face.family.c_str(), face.family.size() * sizeof(WCHAR));
    std::memcpy(font->elfFullName, face.fullName.c_str(), face.fullName.size() * sizeof(WCHAR));
    std::memcpy(font->elfStyle, face.style.c_str(), face.style.size() * sizeof(WCHAR));
    // The sizes are nominal and the same for each face, as no font file is opened here. They must
    // agree with each other: 13 above and 3 below the baseline make the height of 16, which
    // lfHeight repeats.
    metrics->tmHeight = 16;
    metrics->tmAscent = 13;
    metrics->tmDescent = 3;
    metrics->tmAveCharWidth = 7;
    metrics->tmMaxCharWidth = 14;
    metrics->tmWeight = font->elfLogFont.lfWeight;
    metrics->tmDigitizedAspectX = metrics->tmDigitizedAspectY = 96;
    metrics->tmFirstChar = 0x20;
    metrics->tmLastChar = 0xFFFC;
    metrics->tmDefaultChar = 0x1F;
    metrics->tmBreakChar = 0x20;
    metrics->tmItalic = font->elfLogFont.lfItalic;
    metrics->tmCharSet = face.charset;
    metrics->ntmSizeEM = 2048;
    metrics->ntmCellHeight = 2355;
    metrics->ntmAvgWidth = 904;
}

// Weight is judged by the style text of the list, not by the font file, and the search is
// case-sensitive.
bool gdi_IsBold(const GdiFace &face)
{
    return face.style.find(u"Bold") != std::u16string::npos;
}

// Either word counts, so a "Bold Oblique" face answers an italic request without simulation.
bool gdi_IsItalic(const GdiFace &face)
{
    return face.style.find(u"Italic") != std::u16string::npos || face.style.find(u"Oblique") != std::u16string::npos;
}

// Lets the mapper match names that differ just in spacing: "Courier New" and "CourierNew" both
// become "CourierNew".
std::u16string gdi_NoSpaces(const std::u16string &name)
{
    std::u16string out;
    for (WCHAR c : name)
        if (c != u' ')
            out.push_back(c);
    return out;
}

// Pitch (FIXED_PITCH or VARIABLE_PITCH) and family kind (FF_...) of a font
// file, read once; 0 for a file that is no font.
BYTE gdi_FilePitchAndFamily(const std::string &file)
{
    static std::mutex lock;
    static std::map<std::string, BYTE> known;
    {
        std::lock_guard<std::mutex> hold(lock);
        auto found = known.find(file);
        if (found != known.end())
            return found->second;
    }
    BYTE answer = 0;
    // The em of 64 is arbitrary, since pitch and family do not depend on size. An opened font
    // gives a nonzero answer because FIXED_PITCH and VARIABLE_PITCH are both nonzero, which leaves
    // 0 free to mean failure.
    if (FtRealization *font = ft_Open(file, 64.0, 0, u"", u"")) {
        const FntMetrics &m = ft_Metrics(font);
        // The metrics are a reference into the realization, so the answer must be computed before
        // ft_Close.
        answer = static_cast<BYTE>((m.fixedPitch ? FIXED_PITCH : VARIABLE_PITCH) | m.pitchAndFamily);
        ft_Close(font);
    }
    std::lock_guard<std::mutex> hold(lock);
    // Failures are remembered too: a file that could not be opened keeps its 0 for the life of the
    // process.
    known[file] = answer;
    return answer;
}

// Same line format as kBuiltInFonts, but with charset and file, so these faces can be realized.
// gdi_ReadFaces does not fall back to this text; it takes effect once written as the root's list.
const char kDefaultFonts[] =
    "DejaVu Sans|DejaVu Sans|Regular|truetype|0|DejaVuSans.ttf\n"
    "DejaVu Sans|DejaVu Sans Bold|Bold|truetype|0|DejaVuSans-Bold.ttf\n"
    "DejaVu Sans Mono|DejaVu Sans Mono|Regular|truetype|0|DejaVuSansMono.ttf\n"
    "DejaVu Sans Mono|DejaVu Sans Mono Bold|Bold|truetype|0|DejaVuSansMono-Bold.ttf\n"
    "DejaVu Serif|DejaVu Serif|Regular|truetype|0|DejaVuSerif.ttf\n"
    // The dialog faces, in a condensed face whose widths fit layouts made for them.
    "MS Shell Dlg|MS Shell Dlg|Regular|truetype|0|DejaVuSansCondensed.ttf\n"
    "MS Shell Dlg|MS Shell Dlg Bold|Bold|truetype|0|DejaVuSansCondensed-Bold.ttf\n"
    "MS Shell Dlg 2|MS Shell Dlg 2|Regular|truetype|0|DejaVuSansCondensed.ttf\n"
    "MS Shell Dlg 2|MS Shell Dlg 2 Bold|Bold|truetype|0|DejaVuSansCondensed-Bold.ttf\n"
    "\xE4\xBB\xBF\xE5\xAE\x8B_GB2312|\xE4\xBB\xBF\xE5\xAE\x8B_GB2312|Regular|truetype|134|DejaVuSans.ttf\n"
    "\xE6\xA5\xB7\xE4\xBD\x93_GB2312|\xE6\xA5\xB7\xE4\xBD\x93_GB2312|Regular|truetype|134|DejaVuSans.ttf\n";

} // namespace

std::string plt_DefaultFontList()
{
    return kDefaultFonts;
}

// Replaces whatever list the root has.
bool plt_WriteDefaultFontList()
{
    return plt_SetFontList(kDefaultFonts);
}

namespace {

// The mapper over one face list.
bool gdi_MapFaceIn(const std::vector<GdiFace> &all, const std::u16string &family, int weight, bool italic,
                   unsigned char pitchAndFamily, PltMappedFace *out)
{
    // Faces without a file cannot be drawn and are left out. The pointers chosen below point into
    // this local vector, so it must not change after this loop.
    std::vector<GdiFace> faces;
    for (const GdiFace &face : all)
        if (!face.file.empty())
            faces.push_back(face);
    if (faces.empty() || !out)
        return false;
    const GdiFace *chosen = nullptr;
    // The first face listed under the requested family wins; an empty family skips this and the
    // next search.
    for (const GdiFace &face : faces)
        if (!chosen && !family.empty() && gdi_SameFamily(face.family, family.c_str()))
            chosen = &face;
    std::u16string bare = gdi_NoSpaces(family);
    for (const GdiFace &face : faces)
        if (!chosen && !bare.empty() && gdi_SameFamily(gdi_NoSpaces(face.family), bare.c_str()))
            chosen = &face;
    // The low two bits hold the pitch and the high four the family kind. 0x31 splits into
    // FIXED_PITCH and FF_MODERN; a bare 0x30 is treated as asking for fixed pitch as well.
    BYTE pitch = pitchAndFamily & 0x03, kind = pitchAndFamily & 0xF0;
    if (kind == FF_MODERN && pitch == DEFAULT_PITCH)
        pitch = FIXED_PITCH;
    for (const GdiFace &face : faces) {
        // Leaving here before gdi_FilePitchAndFamily avoids opening font files when a name matched
        // or the request states no preference.
        if (chosen || (pitch == DEFAULT_PITCH && kind == FF_DONTCARE))
            break;
        BYTE has = gdi_FilePitchAndFamily(face.file);
        if (has && (pitch == DEFAULT_PITCH || (has & 0x03) == pitch) && (kind == FF_DONTCARE || (has & 0xF0) == kind))
            chosen = &face;
    }
    // With no match by name or by pitch and kind, the first realizable face of the list is the
    // fallback, so its order matters.
    if (!chosen)
        chosen = &faces.front();
    // The face of the style in the chosen family, else the upright face of
    // its weight, else its regular face; what the face lacks is simulated.
    bool bold = weight >= FW_SEMIBOLD;
    const GdiFace *styled = nullptr, *upright = nullptr, *regular = nullptr;
    // Suppose a family has Regular and Bold and the request is weight 700 italic. No face has that
    // style, upright finds Bold, and the result is Bold with simItalic set and simBold clear.
    for (const GdiFace &face : faces) {
        if (!gdi_SameFamily(face.family, chosen->family.c_str()))
            continue;
        if (!styled && gdi_IsBold(face) == bold && gdi_IsItalic(face) == italic)
            styled = &face;
        if (!upright && gdi_IsBold(face) == bold && !gdi_IsItalic(face))
            upright = &face;
        if (!regular && !gdi_IsBold(face) && !gdi_IsItalic(face))
            regular = &face;
    }
    // chosen itself remains for a family that has, say, just an italic face when an upright bold
    // is asked for.
    const GdiFace *use = styled ? styled : upright ? upright : regular ? regular : chosen;
    out->family = use->family;
    out->fullName = use->fullName;
    out->file = use->file;
    out->charset = use->charset;
    // Simulation adds a trait and does not remove one: a bold face used for a normal weight stays
    // bold.
    out->simBold = bold && !gdi_IsBold(*use);
    out->simItalic = italic && !gdi_IsItalic(*use);
    return true;
}

} // namespace

// Each request's answer is kept for the face list it was mapped in: every
// text drawn maps its font.
bool plt_MapFace(const std::u16string &family, int weight, bool italic, unsigned char pitchAndFamily,
                 PltMappedFace *out)
{
    if (!out)
        return false;
    std::shared_ptr<const std::vector<GdiFace>> faces = gdi_ReadFaces();
    struct Answer {
        bool mapped;
        PltMappedFace face;
    };
    static std::mutex lock;
    static std::shared_ptr<const std::vector<GdiFace>> mappedIn;
    static std::map<std::u16string, Answer> answers;
    // All four request values are in the key. The pitch byte goes in as one character and may be
    // zero, which a u16string holds like any other.
    std::u16string key = family + u'|' + plt_FromUtf8(std::to_string(weight)) + (italic ? u"|i|" : u"|r|") +
                         (char16_t)pitchAndFamily;
    {
        std::lock_guard<std::mutex> hold(lock);
        // Lists are compared by address. Holding mappedIn keeps the old list alive, so a new list
        // cannot appear at the same address and pass for it.
        if (mappedIn != faces) {
            answers.clear();
            mappedIn = faces;
        }
        auto found = answers.find(key);
        if (found != answers.end()) {
            // Failed mappings are cached as well, and leave *out untouched.
            if (found->second.mapped)
                *out = found->second.face;
            return found->second.mapped;
        }
    }
    Answer answer{};
    // Mapping runs unlocked because it may open font files.
    answer.mapped = gdi_MapFaceIn(*faces, family, weight, italic, pitchAndFamily, &answer.face);
    std::lock_guard<std::mutex> hold(lock);
    // Another thread may have moved the cache to a newer list meanwhile, and an answer from the
    // old one must not enter it. At 4096 entries new requests are still answered, but not stored
    // until the list changes.
    if (mappedIn == faces && answers.size() < 4096)
        answers[key] = answer;
    if (answer.mapped)
        *out = answer.face;
    return answer.mapped;
}

std::string plt_FontListPath()
{
    return plt_RootDir() + "/fonts.conf";
}

// No cache needs clearing here: gdi_ReadFaces compares the text on its next call and plt_MapFace
// then sees a new list.
bool plt_SetFontList(const std::string &lines)
{
    return plt_WriteFileAtomic(plt_FontListPath(), lines);
}

// A null family reports the first face of each family; a named one reports each face of that
// family. The device context is just tested for null.
int WINAPI EnumFontFamiliesW(HDC dc, LPCWSTR family, FONTENUMPROCW callback, LPARAM data)
{
    if (!dc || !callback) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A copy, so the loop is unaffected if the callback replaces the font list.
    std::vector<GdiFace> faces = *gdi_ReadFaces();
    // Returned as it is when no face matches and the callback is not called.
    int answer = 1;
    std::vector<std::u16string> seen;
    for (const GdiFace &face : faces) {
        if (family) {
            if (!gdi_SameFamily(face.family, family))
                continue;
        } else {
            bool listed = false;
            for (const std::u16string &s : seen)
                listed = listed || gdi_SameFamily(s, face.family.c_str());
            if (listed)
                continue;
            seen.push_back(face.family);
        }
        // Both records live for one iteration, so a callback that wants to keep them must copy
        // them.
        ENUMLOGFONTW font;
        NEWTEXTMETRICW metrics;
        gdi_Describe(face, &font, &metrics);
        // NEWTEXTMETRICW begins with the fields of TEXTMETRICW, which allows the cast. A zero from
        // the callback ends the enumeration and becomes the result.
        answer = callback(&font.elfLogFont, reinterpret_cast<const TEXTMETRICW *>(&metrics), face.type, data);
        if (!answer)
            break;
    }
    return answer;
}
