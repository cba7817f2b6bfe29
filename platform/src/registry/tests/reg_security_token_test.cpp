// The process token over the root's groups: the size protocol of
// GetTokenInformation, the group attributes of the "groups" setting, SIDs.
#include <windows.h>
#include <winspool.h>

#include "plt/handles.h"
#include "plt/root.h"
#include "root_fixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Supplies a token of the current process and the Administrators SID that tests look for in it.
// Both belong to the calling test, which ends them with CloseHandle and FreeSid, since the class
// keeps no record of either.
class SecurityToken : public brtest::RootFixture {
protected:
    HANDLE Open(DWORD access = TOKEN_READ)
    {
        HANDLE token = nullptr;
        // EXPECT and not ASSERT, because an ASSERT can only stand in a function that returns void.
        EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), access, &token));
        return token;
    }
    PSID Admins()
    {
        SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
        PSID sid = nullptr;
        // Authority 5 with the two sub-authorities 32 and 544 gives S-1-5-32-544, the SID that the
        // "groups" settings spell as text. The six zeros only fill the fixed parameter list.
        EXPECT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0,
                                             0, 0, 0, &sid));
        return sid;
    }
};

TEST_F(SecurityToken, GroupsBufferProtocol)
{
    // The entries come back in the order given here, so index 0 is the plain one, 1 the deny-only
    // one and 2 the disabled one.
    ASSERT_TRUE(plt_SetSetting("groups", "S-1-1-0,S-1-5-32-544:denyonly,S-1-5-32-545:disabled"));
    HANDLE token = Open();
    DWORD need = 0;
    // A marker no call here is expected to set, so the check on the last error cannot pass on a
    // code left over from earlier.
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(GetTokenInformation(token, TokenGroups, nullptr, 0, &need));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    // Head (8), three entries (48) and three SIDs (12 + 16 + 16).
    EXPECT_EQ(need, 8u + 48u + 44u);
    // One byte more than needed, filled with 0xAB: with need at 100, buffer[100] is a guard that
    // must still hold 0xAB after the call that succeeds.
    std::vector<BYTE> buffer(need + 1, 0xAB);
    DWORD got = 0;
    SetLastError(0xdeadbeef);
    // One byte short is refused just like no buffer at all, and the full size is reported again.
    EXPECT_FALSE(GetTokenInformation(token, TokenGroups, buffer.data(), need - 1, &got));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(got, need);
    ASSERT_TRUE(GetTokenInformation(token, TokenGroups, buffer.data(), need, &got));
    EXPECT_EQ(buffer[need], 0xAB);
    const TOKEN_GROUPS *groups = reinterpret_cast<const TOKEN_GROUPS *>(buffer.data());
    ASSERT_EQ(groups->GroupCount, 3u);
    EXPECT_NE(groups->Groups[0].Attributes & SE_GROUP_ENABLED, 0u);
    EXPECT_EQ(groups->Groups[1].Attributes & SE_GROUP_ENABLED, 0u);
    EXPECT_NE(groups->Groups[1].Attributes & SE_GROUP_USE_FOR_DENY_ONLY, 0u);
    // A disabled group stays in the list but carries neither flag.
    EXPECT_EQ(groups->Groups[2].Attributes & (SE_GROUP_ENABLED | SE_GROUP_USE_FOR_DENY_ONLY), 0u);
    PSID admins = Admins();
    // EqualSid returns FALSE both for different SIDs and for invalid ones. The last error tells
    // them apart, so a plain mismatch has to replace the marker with ERROR_SUCCESS.
    SetLastError(0xdeadbeef);
    EXPECT_TRUE(EqualSid(groups->Groups[1].Sid, admins));
    EXPECT_FALSE(EqualSid(groups->Groups[0].Sid, admins));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
    // The SIDs lie in the same buffer behind the entries, so each must start and end within its
    // 100 bytes. They are valid only as long as the buffer and are not freed one by one.
    for (DWORD i = 0; i < 3; ++i) {
        const BYTE *sid = static_cast<const BYTE *>(groups->Groups[i].Sid);
        EXPECT_GE(sid, buffer.data());
        EXPECT_LE(sid + GetLengthSid(groups->Groups[i].Sid), buffer.data() + need);
    }
    // Starts as TRUE so that the FALSE expected below must have been written by the call.
    BOOL member = TRUE;
    ASSERT_TRUE(CheckTokenMembership(nullptr, admins, &member));
    EXPECT_FALSE(member);  // deny-only entries are no membership
    FreeSid(admins);
    EXPECT_TRUE(CloseHandle(token));
}

TEST_F(SecurityToken, DefaultGroupsFollowTheAdminSetting)
{
    // "groups" is not set in this test, so membership comes from "admin" alone. The token is
    // opened anew after each change.
    for (const char *admin : {"1", "0"}) {
        ASSERT_TRUE(plt_SetSetting("admin", admin));
        PSID admins = Admins();
        // Neither TRUE nor FALSE, so a result that was never written matches neither expectation.
        BOOL member = 2;
        HANDLE token = Open();
        ASSERT_TRUE(CheckTokenMembership(token, admins, &member));
        EXPECT_EQ(member, std::string(admin) == "1" ? TRUE : FALSE) << admin;
        CloseHandle(token);
        FreeSid(admins);
    }
}

// Rewrites the system settings with name set to value, or without it (nullptr).
void PutSetting(const std::string &root, const std::string &name, const char *value)
{
    std::string path = root + "/system.conf", text, kept;
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(plt_ReadFile(path, text));
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        // The piece includes its newline, so kept lines are copied unchanged. For "admin=1\n" at
        // 0, end is 7, the length is 8 and the next line starts at 8. A last line without a
        // newline is taken up to the end of the text.
        std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
        at = end == std::string::npos ? text.size() : end + 1;
        // The "=" is part of the comparison, so removing "admin" does not remove a longer name
        // that merely begins with it.
        if (line.compare(0, name.size() + 1, name + "=") != 0)
            kept += line;
    }
    // An empty string still writes "name=", a setting that is present but empty, while nullptr
    // leaves the line out.
    if (value)
        kept += name + "=" + value + "\n";
    ASSERT_TRUE(plt_WriteFileAtomic(path, kept));
    ASSERT_TRUE(plt_SetSetting("identity_case", std::to_string(kept.size())));  // the settings are read again
}

// The administrator test of the token, the spooler and the registry answer
// alike for every combination of "admin" and "groups".
TEST_F(SecurityToken, AdministratorIsOneAnswerForTheTokenTheSpoolerAndTheRegistry)
{
    struct Case {
        const char *admin;   // nullptr: not set
        const char *groups;  // nullptr: not set
        bool administrator;
    };
    // Without "groups" only the exact text "1" makes an administrator. Once "groups" is set it
    // decides alone: it grants with "admin" at 0, and refuses with "admin" at 1 even when it is
    // empty. The group must also be enabled, which "disabled+enabled" is.
    const Case cases[] = {
        {"1", nullptr, true},
        {"0", nullptr, false},
        {nullptr, nullptr, false},
        {"2", nullptr, false},
        {"yes", nullptr, false},
        {"", nullptr, false},
        {"0", "S-1-1-0,S-1-5-32-544", true},
        {"1", "S-1-1-0,S-1-5-32-545", false},
        {"1", "S-1-5-32-544:denyonly", false},
        {"1", "S-1-5-32-544:disabled", false},
        {nullptr, "S-1-5-32-544:disabled+enabled", true},
        {"1", "", false},
    };
    PSID admins = Admins();
    for (const Case &c : cases) {
        std::string name = std::string("admin=") + (c.admin ? c.admin : "(none)") +
                           " groups=" + (c.groups ? c.groups : "(none)");
        // Both settings are rewritten for each case, so nothing of the previous case remains.
        PutSetting(Root(), "admin", c.admin);
        PutSetting(Root(), "groups", c.groups);
        EXPECT_EQ(plt_IsAdministrator(), c.administrator) << name;
        BOOL member = 2;
        ASSERT_TRUE(CheckTokenMembership(nullptr, admins, &member)) << name;
        EXPECT_EQ(member != FALSE, c.administrator) << name << ": token";
        // With no printer name the request goes to the print server itself, and the administer
        // right is what makes it depend on the caller.
        PRINTER_DEFAULTSW server{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
        HANDLE h = nullptr;
        BOOL opened = OpenPrinterW(nullptr, &h, &server);
        EXPECT_EQ(opened != FALSE, c.administrator) << name << ": spooler";
        if (opened) {
            ClosePrinter(h);
        } else {
            EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED) << name;
        }
        HKEY key = nullptr;
        // The first case creates the key and nothing deletes it, so later refusals concern write
        // access to a key that already exists.
        LSTATUS made = RegCreateKeyExW(HKEY_LOCAL_MACHINE, TEXT("SOFTWARE\\IdentityCheck"), 0, nullptr, 0, KEY_WRITE,
                                       nullptr, &key, nullptr);
        EXPECT_EQ(made, c.administrator ? ERROR_SUCCESS : ERROR_ACCESS_DENIED) << name << ": registry";
        if (made == ERROR_SUCCESS)
            RegCloseKey(key);
    }
    FreeSid(admins);
}

TEST_F(SecurityToken, FailuresAndBadArguments)
{
    // A non-null start value shows that the failing call itself clears the handle.
    HANDLE token = reinterpret_cast<HANDLE>(1);
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(OpenProcessToken(reinterpret_cast<HANDLE>(0x1234), TOKEN_READ, &token));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    EXPECT_EQ(token, nullptr);
    ASSERT_TRUE(plt_SetSetting("token_fail", "open"));
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(OpenProcessToken(GetCurrentProcess(), TOKEN_READ, &token));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    ASSERT_TRUE(plt_SetSetting("token_fail", "query"));
    // The "query" failure leaves opening alone: Open must succeed here, and only the request for
    // information is denied.
    token = Open();
    DWORD need = 0;
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(GetTokenInformation(token, TokenGroups, nullptr, 0, &need));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    CloseHandle(token);
    // Ends the injected failure, so that the next denial can only come from the missing access
    // right.
    ASSERT_TRUE(plt_SetSetting("token_fail", ""));
    // Opening without any right succeeds; the right is checked when the token is queried.
    token = Open(0);  // no TOKEN_QUERY
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(GetTokenInformation(token, TokenGroups, nullptr, 0, &need));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    CloseHandle(token);
    token = Open();
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(GetTokenInformation(token, (TOKEN_INFORMATION_CLASS)9, nullptr, 0, &need));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    CloseHandle(token);
    SetLastError(0xdeadbeef);
    // The handle was closed just above, so its old value must no longer be accepted.
    EXPECT_FALSE(GetTokenInformation(token, TokenGroups, nullptr, 0, &need));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    // Another object's handle is no token.
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    EXPECT_FALSE(GetTokenInformation(event, TokenGroups, nullptr, 0, &need));
    CloseHandle(event);
    // Holds only if the failed opens left no handle behind and the successful ones were closed.
    EXPECT_EQ(plt_OpenHandleCount(PLT_HANDLE_OTHER), 0u);
}

TEST_F(SecurityToken, SidsAndMalformedEntries)
{
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID sid = reinterpret_cast<PSID>(1);
    SetLastError(0xdeadbeef);
    // A SID takes one to eight sub-authorities, so both 0 and 9 are refused.
    EXPECT_FALSE(AllocateAndInitializeSid(&world, 0, 0, 0, 0, 0, 0, 0, 0, 0, &sid));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    EXPECT_EQ(sid, nullptr);
    EXPECT_FALSE(AllocateAndInitializeSid(&world, 9, 0, 0, 0, 0, 0, 0, 0, 0, &sid));
    ASSERT_TRUE(AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &sid));
    // Eight bytes of head and four for the single sub-authority.
    EXPECT_EQ(GetLengthSid(sid), 12u);
    EXPECT_TRUE(IsValidSid(sid));
    // Revision 2 with one sub-authority: the count fits the 12 bytes, so the revision is what
    // makes it invalid.
    BYTE bad[12] = {2, 1};
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(EqualSid(sid, bad));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_SID);
    EXPECT_EQ(FreeSid(sid), nullptr);

    // Entries that are no SID or carry unknown flags are left out.
    ASSERT_TRUE(plt_SetSetting("groups", "S-1-1-0, X-1-2, S-1-5-32-544:sometimes,S-1,S-1-99999999999999999-1,"
                                         "S-1-5-32-545:denyonly+enabled"));
    HANDLE token = Open();
    BYTE buffer[512];
    DWORD need = 0;
    ASSERT_TRUE(GetTokenInformation(token, TokenGroups, buffer, sizeof(buffer), &need));
    const TOKEN_GROUPS *groups = reinterpret_cast<const TOKEN_GROUPS *>(buffer);
    // Two of six entries remain, the first and the last. The others have a wrong prefix, an
    // unknown flag, no authority, or an authority too large for the 48 bits a SID has for it.
    ASSERT_EQ(groups->GroupCount, 2u);
    EXPECT_NE(groups->Groups[1].Attributes & SE_GROUP_USE_FOR_DENY_ONLY, 0u);
    // Reuses the buffer, so the groups pointer must not be read after this call.
    ASSERT_TRUE(GetTokenInformation(token, TokenUser, buffer, sizeof(buffer), &need));
    EXPECT_TRUE(IsValidSid(reinterpret_cast<TOKEN_USER *>(buffer)->User.Sid));
    CloseHandle(token);
}

} // namespace
