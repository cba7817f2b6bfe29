// Security identifiers and the process token over the root's identity: the
// group list of the system setting "groups" (or the default list that the
// setting "admin" decides), see win_security.h.
#include "windows.h"
#include "win_security.h"
#include "plt/handles.h"
#include "plt/root.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Serves a process token whose groups come from settings and whose user is one fixed SID. A token
// handle stores just a tag and the access asked for; the identity is built again on each query, so
// the handles carry no group list of their own. Text SIDs become binary in sec_ParseSid, and
// sec_Groups feeds both the group listing and the membership tests, which keeps their answers in
// agreement. The setting "token_fail" makes opening ("open") or querying ("query") a token fail
// with ERROR_ACCESS_DENIED.
const DWORD kTokenMagic = 0x4E4B4F54;  // "TOKN"

// Object behind a token handle; sec_CloseToken deletes it. The access is kept as requested and is
// tested later, when GetTokenInformation looks for TOKEN_QUERY.
struct SecToken {
    DWORD magic;
    DWORD access;
};

// One group of the token: its SID in binary form and its attributes.
struct SecGroup {
    std::vector<BYTE> sid;
    DWORD attributes;
};

void sec_CloseToken(void *object)
{
    delete static_cast<SecToken *>(object);
}

// Bytes of a SID with count sub-authorities.
DWORD sec_SidBytes(BYTE count)
{
    // One revision byte, one count byte and six authority bytes precede the four-byte
    // sub-authorities, so two of them make 16 bytes.
    return 8 + 4u * count;
}

// Binary SID of "S-1-authority-sub-...", or empty when the text is no SID.
std::vector<BYTE> sec_ParseSid(const std::string &text)
{
    if (text.size() < 4 || (text[0] != 'S' && text[0] != 's') || text[1] != '-')
        return {};
    std::vector<unsigned long long> parts;
    size_t at = 2;
    // The bound includes text.size() so that a trailing dash yields an empty last part, which is
    // refused, instead of ending the loop quietly.
    while (at <= text.size()) {
        size_t dash = text.find('-', at);
        std::string part = text.substr(at, dash == std::string::npos ? std::string::npos : dash - at);
        // At most 15 digits keeps strtoull far from overflow; the exact ranges are checked once
        // the parts are known.
        if (part.empty() || part.size() > 15 || part.find_first_not_of("0123456789") != std::string::npos)
            return {};
        parts.push_back(std::strtoull(part.c_str(), nullptr, 10));
        if (dash == std::string::npos)
            break;
        at = dash + 1;
    }
    // The parts are revision, authority and at least one sub-authority, and the authority has to
    // fit in its six bytes.
    if (parts.size() < 3 || parts.size() > 2 + SID_MAX_SUB_AUTHORITIES || parts[0] != SID_REVISION ||
        parts[1] >= (1ull << 48))
        return {};
    BYTE count = (BYTE)(parts.size() - 2);
    std::vector<BYTE> sid(sec_SidBytes(count), 0);
    sid[0] = SID_REVISION;
    sid[1] = count;
    // The authority is stored with its highest byte first, the sub-authorities below in the
    // machine's own order. On a little-endian machine S-1-5-32-544 becomes 01 02, 00 00 00 00 00
    // 05, 20 00 00 00, 20 02 00 00.
    for (int i = 0; i < 6; ++i)
        sid[2 + i] = (BYTE)(parts[1] >> (8 * (5 - i)));
    for (BYTE i = 0; i < count; ++i) {
        if (parts[2 + i] > 0xFFFFFFFFull)
            return {};
        DWORD v = (DWORD)parts[2 + i];
        std::memcpy(&sid[8 + 4u * i], &v, 4);
    }
    return sid;
}

// Attributes of a flags text ("enabled", "disabled", "denyonly" joined by '+');
// false for an unknown word.
bool sec_ParseFlags(const std::string &text, DWORD *attributes)
{
    // Words apply from left to right on top of an enabled group, so a later word can partly undo
    // an earlier one: "disabled+enabled" ends with SE_GROUP_ENABLED alone. An empty word is
    // unknown, so a colon with nothing after it makes sec_Groups skip the entry.
    DWORD a = SE_GROUP_MANDATORY | SE_GROUP_ENABLED_BY_DEFAULT | SE_GROUP_ENABLED;
    size_t at = 0;
    while (at <= text.size()) {
        size_t plus = text.find('+', at);
        std::string word = text.substr(at, plus == std::string::npos ? std::string::npos : plus - at);
        if (word == "enabled")
            a |= SE_GROUP_ENABLED;
        else if (word == "disabled")
            a &= ~(SE_GROUP_ENABLED | SE_GROUP_ENABLED_BY_DEFAULT | SE_GROUP_MANDATORY);
        else if (word == "denyonly")
            a = (a & ~(SE_GROUP_ENABLED | SE_GROUP_ENABLED_BY_DEFAULT | SE_GROUP_MANDATORY)) |
                SE_GROUP_USE_FOR_DENY_ONLY;
        else
            return false;
        if (plus == std::string::npos)
            break;
        at = plus + 1;
    }
    *attributes = a;
    return true;
}

// The token's groups from the settings (the rule of plt_IsAdministrator in
// plt/root.h); entries that cannot be read are skipped.
std::vector<SecGroup> sec_Groups()
{
    // The default "\x01" tells a missing setting from one that is set but empty. An empty setting
    // means no groups at all, and "admin" is consulted only when "groups" is missing.
    std::string text = plt_GetSetting("groups", "\x01");
    if (text == "\x01") {
        text = "S-1-1-0,S-1-5-32-545,S-1-5-11";
        if (plt_GetSetting("admin") == "1")
            text += ",S-1-5-32-544";
    }
    std::vector<SecGroup> groups;
    size_t at = 0;
    while (at < text.size()) {
        size_t comma = text.find(',', at);
        std::string entry = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        // Moving on before the entry is examined lets each continue below go straight to the next
        // one.
        at = comma == std::string::npos ? text.size() : comma + 1;
        while (!entry.empty() && entry.front() == ' ')
            entry.erase(entry.begin());
        while (!entry.empty() && entry.back() == ' ')
            entry.pop_back();
        if (entry.empty())
            continue;
        size_t colon = entry.find(':');
        SecGroup g;
        g.sid = sec_ParseSid(entry.substr(0, colon));
        std::string flags = colon == std::string::npos ? "enabled" : entry.substr(colon + 1);
        if (g.sid.empty() || !sec_ParseFlags(flags, &g.attributes))
            continue;
        groups.push_back(g);
    }
    return groups;
}

// The user's SID (one per root, as a local account would have).
std::vector<BYTE> sec_UserSid()
{
    return sec_ParseSid("S-1-5-21-1004336348-1177238915-682003330-1001");
}

SecToken *sec_Token(HANDLE token)
{
    // The handle kind alone does not prove that the object is a token, so the tag is compared as
    // well.
    SecToken *t = static_cast<SecToken *>(plt_HandleObject(token, PLT_HANDLE_OTHER));
    if (!t || t->magic != kTokenMagic) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return t;
}

} // namespace

BOOL WINAPI OpenProcessToken(HANDLE process, DWORD access, PHANDLE token)
{
    if (!token) {
        SetLastError(ERROR_NOACCESS);
        return FALSE;
    }
    *token = nullptr;
    if (process != GetCurrentProcess()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (plt_GetSetting("token_fail") == "open") {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    SecToken *t = new SecToken{kTokenMagic, access};
    // Once the handle exists it owns the object through sec_CloseToken; only when none could be
    // made is the object deleted here.
    HANDLE h = plt_NewHandle(PLT_HANDLE_OTHER, t, sec_CloseToken);
    if (!h) {
        delete t;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    *token = h;
    return TRUE;
}

BOOL WINAPI GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS infoClass, LPVOID info, DWORD length,
                                PDWORD returnLength)
{
    SecToken *t = sec_Token(token);
    if (!t)
        return FALSE;
    if (!returnLength) {
        SetLastError(ERROR_NOACCESS);
        return FALSE;
    }
    if (!(t->access & TOKEN_QUERY) || plt_GetSetting("token_fail") == "query") {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    std::vector<SecGroup> groups;
    size_t head = 0;
    if (infoClass == TokenUser) {
        groups.push_back({sec_UserSid(), 0});
        head = sizeof(TOKEN_USER);
    } else if (infoClass == TokenGroups) {
        groups = sec_Groups();
        // Room for one entry is reserved even with no groups, because TOKEN_GROUPS itself declares
        // one. With the three default groups on a 64-bit build the head is 8 + 3 * 16 = 56 bytes,
        // and the SIDs add 12 + 16 + 12, which makes 96.
        head = offsetof(TOKEN_GROUPS, Groups) + sizeof(SID_AND_ATTRIBUTES) * (groups.empty() ? 1 : groups.size());
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    size_t need = head;
    for (const SecGroup &g : groups)
        need += g.sid.size();
    *returnLength = (DWORD)need;
    // The needed length is already stored, so a caller can ask with a null buffer first and call
    // again with one of that size.
    if (!info || length < need) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    BYTE *base = static_cast<BYTE *>(info);
    std::memset(base, 0, need);
    SID_AND_ATTRIBUTES *entries;
    if (infoClass == TokenUser) {
        entries = &reinterpret_cast<TOKEN_USER *>(base)->User;
    } else {
        TOKEN_GROUPS *tg = reinterpret_cast<TOKEN_GROUPS *>(base);
        tg->GroupCount = (DWORD)groups.size();
        entries = tg->Groups;
    }
    // The SIDs are packed behind the entries, and each entry points into the caller's own buffer.
    // The result is therefore valid only while that buffer stays in place; a plain copy still
    // points at the old one.
    BYTE *sids = base + head;
    for (size_t i = 0; i < groups.size(); ++i) {
        std::memcpy(sids, groups[i].sid.data(), groups[i].sid.size());
        entries[i].Sid = sids;
        entries[i].Attributes = groups[i].attributes;
        sids += groups[i].sid.size();
    }
    return TRUE;
}

BOOL WINAPI AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY authority, BYTE count, DWORD s0, DWORD s1,
                                     DWORD s2, DWORD s3, DWORD s4, DWORD s5, DWORD s6, DWORD s7, PSID *sid)
{
    // The count is limited by the eight sub-authority parameters, not by the larger
    // SID_MAX_SUB_AUTHORITIES.
    if (!sid || !authority || count == 0 || count > 8) {
        if (sid)
            *sid = nullptr;
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Allocated with LocalAlloc because FreeSid releases it with LocalFree; the two must stay
    // paired.
    BYTE *s = static_cast<BYTE *>(LocalAlloc(LPTR, sec_SidBytes(count)));
    if (!s) {
        *sid = nullptr;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    const DWORD subs[8] = {s0, s1, s2, s3, s4, s5, s6, s7};
    s[0] = SID_REVISION;
    s[1] = count;
    std::memcpy(s + 2, authority->Value, 6);
    std::memcpy(s + 8, subs, 4u * count);
    *sid = s;
    return TRUE;
}

PVOID WINAPI FreeSid(PSID sid)
{
    if (sid)
        LocalFree(sid);
    return nullptr;
}

BOOL WINAPI IsValidSid(PSID sid)
{
    const BYTE *s = static_cast<const BYTE *>(sid);
    // Only the first two bytes are read. Bounding the count also bounds the length that
    // GetLengthSid derives from it.
    return s && s[0] == SID_REVISION && s[1] <= SID_MAX_SUB_AUTHORITIES;
}

DWORD WINAPI GetLengthSid(PSID sid)
{
    return IsValidSid(sid) ? sec_SidBytes(static_cast<const BYTE *>(sid)[1]) : 0;
}

BOOL WINAPI EqualSid(PSID first, PSID second)
{
    if (!IsValidSid(first) || !IsValidSid(second)) {
        SetLastError(ERROR_INVALID_SID);
        return FALSE;
    }
    // Clearing the last error lets a caller tell FALSE for different SIDs from FALSE for an
    // invalid one.
    SetLastError(ERROR_SUCCESS);
    DWORD n = GetLengthSid(first);
    // The lengths are compared first, so memcmp never reads past the end of the shorter SID.
    return n == GetLengthSid(second) && std::memcmp(first, second, n) == 0;
}

namespace {

// Whether the groups hold the SID as a group that counts for access.
bool sec_HasGroup(const std::vector<SecGroup> &groups, const BYTE *sid, DWORD n)
{
    for (const SecGroup &g : groups) {
        // Deny-only wins over enabled, so "denyonly+enabled" does not count. The search goes on
        // past such an entry, and a second, enabled entry for the same SID still makes a member.
        bool counts = (g.attributes & SE_GROUP_ENABLED) && !(g.attributes & SE_GROUP_USE_FOR_DENY_ONLY);
        if (counts && g.sid.size() == n && std::memcmp(g.sid.data(), sid, n) == 0)
            return true;
    }
    return false;
}

} // namespace

bool plt_IsAdministrator()
{
    // Asks the group list directly, without a token handle, so "token_fail" has no effect here. An
    // administrators entry marked disabled or denyonly answers false.
    std::vector<BYTE> admins = sec_ParseSid("S-1-5-32-544");
    return sec_HasGroup(sec_Groups(), admins.data(), (DWORD)admins.size());
}

BOOL WINAPI CheckTokenMembership(HANDLE token, PSID sid, PBOOL isMember)
{
    if (!isMember || !IsValidSid(sid)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *isMember = FALSE;
    // A null token is accepted and stands for the same groups; any other handle is only checked to
    // be a token, since the list comes from the settings either way.
    if (token && !sec_Token(token))
        return FALSE;
    if (plt_GetSetting("token_fail") == "query") {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    *isMember = sec_HasGroup(sec_Groups(), static_cast<const BYTE *>(sid), GetLengthSid(sid)) ? TRUE : FALSE;
    return TRUE;
}
