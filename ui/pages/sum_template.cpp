// The summary template: which settings the summary tree lists, grouped, and
// the lists chosen by a value at build time (job type, layout mode, page-list
// mode) or by a monochrome device.
#include "pages/sum.h"

#include "itm_ids.h"

namespace {

// The macros fill a node's string id, item and children in that order. sum_BuildTree tells the
// kinds apart by what is set: an item without children is a setting's line, an item with children
// a group named by the model, and no item a group captioned from the string resources.
#define LINE(item) {0, (WORD)(item), nullptr}
// The string takes the place of the model's name for the setting, because LineStart asks the model
// only when the string id is not above 0.
#define NAMED(string, item) {string, (WORD)(item), nullptr}
#define GROUP(string, list) {string, 0, list}
#define SETTING_GROUP(item, list) {0, (WORD)(item), list}
// The builder's loop has no count and stops at this string id, so a list without it would be read
// past its end.
#define END {SUM_LIST_END, 0, nullptr}

// ---- Basic ----

const SummaryNode kBinding[] = {NAMED(SUM_STR_BINDING_EDGE, 267), LINE(1283), LINE(268), LINE(269), END};
const SummaryNode kShift[] = {LINE(382), LINE(459), LINE(460), LINE(461), END};
// The margin group has neither item nor children. sum_BuildTree knows it by its string id and
// leaves its heading and lines to MarginGroup, since they depend on the papers and not on a fixed
// list.
const SummaryNode kMargins[] = {LINE(387), GROUP(SUM_STR_MARGIN_GROUP, nullptr), END};
// Setting 267 is used twice: here it only lends its name to the group, while inside kBinding it is
// a line with a value.
const SummaryNode kPlacement[] = {SETTING_GROUP(267, kBinding), SETTING_GROUP(0x9011, kShift),
                                  GROUP(SUM_STR_MARGINS, kMargins), END};
const SummaryNode kLayout[] = {LINE(321), LINE(437), LINE(294), LINE(1330), END};
const SummaryNode kBasic[] = {LINE(334),  LINE(8),    LINE(7),    LINE(262),  LINE(12),
                              LINE(1281), LINE(263),  LINE(16),   LINE(270),  LINE(295),
                              LINE(264),  LINE(1337), SETTING_GROUP(0x9010, kPlacement),
                              SETTING_GROUP(0x901b, kLayout), END};

// ---- Paper source ----

const SummaryNode kManual[] = {LINE(388), LINE(438), END};
const SummaryNode kFeed[] = {LINE(453), END};
const SummaryNode kSourceA[] = {LINE(1313), LINE(441), LINE(389), LINE(388), END};
const SummaryNode kInsertPaper[] = {LINE(8), LINE(7), END};
const SummaryNode kPerPage[] = {LINE(327), LINE(328), END};
const SummaryNode kFinishing[] = {GROUP(SUM_STR_INSERT_PAPER, kInsertPaper), GROUP(SUM_STR_PER_PAGE, kPerPage),
                                  LINE(437), LINE(342), LINE(343), LINE(445), LINE(1329), END};
// The page-number list group takes its list by the page-list mode; this one
// only marks it as a group.
const SummaryNode kPageListMarker[] = {END};
// Group 0x900a needs a list that is not null, or sum_BuildTree would take it for a setting and try
// to read a value. The builder then replaces the marker with the list of the current mode.
const SummaryNode kSource[] = {LINE(265),  SETTING_GROUP(0x9022, kManual), SETTING_GROUP(0x9023, kFeed),
                               SETTING_GROUP(0x900a, kPageListMarker), SETTING_GROUP(0x9012, kSourceA),
                               LINE(444), LINE(331), LINE(18), LINE(320), LINE(341), LINE(445), LINE(448),
                               LINE(449), LINE(450), SETTING_GROUP(0x9004, kFinishing), END};

// ---- Graphics ----

const SummaryNode kAdjustA[] = {LINE(274), LINE(278), LINE(282), END};
const SummaryNode kAdjustB[] = {LINE(275), LINE(279), LINE(283), END};
const SummaryNode kAdjustC[] = {LINE(276), LINE(280), LINE(284), END};
const SummaryNode kAdjustD[] = {LINE(277), LINE(281), LINE(285), END};
const SummaryNode kAdjust[] = {LINE(1314),
                               GROUP(SUM_STR_ADJUST_A, kAdjustA),
                               GROUP(SUM_STR_ADJUST_B, kAdjustB),
                               GROUP(SUM_STR_ADJUST_C, kAdjustC),
                               GROUP(SUM_STR_ADJUST_D, kAdjustD),
                               END};
const SummaryNode kBalanceA[] = {LINE(401), LINE(402), LINE(403), END};
const SummaryNode kBalanceB[] = {LINE(392), LINE(393), LINE(394), END};
const SummaryNode kBalanceC[] = {LINE(395), LINE(396), LINE(397), END};
const SummaryNode kBalanceD[] = {LINE(398), LINE(399), LINE(400), END};
const SummaryNode kBalance[] = {LINE(1315),
                                GROUP(SUM_STR_BALANCE_A, kBalanceA),
                                GROUP(SUM_STR_BALANCE_B, kBalanceB),
                                GROUP(SUM_STR_BALANCE_C, kBalanceC),
                                GROUP(SUM_STR_BALANCE_D, kBalanceD),
                                END};
// Settings 1303, 1304 and 1305 have no lines of their own; sum_ValueText works them into the two
// profile lines.
const SummaryNode kMatching[] = {LINE(286), LINE(287), LINE(288), LINE(1832), LINE(1833), END};
const SummaryNode kGraphics[] = {LINE(270),
                                 LINE(1289),
                                 LINE(271),
                                 LINE(293),
                                 LINE(390),
                                 LINE(23),
                                 LINE(291),
                                 GROUP(SUM_STR_ADJUST, kAdjust),
                                 GROUP(SUM_STR_BALANCE, kBalance),
                                 GROUP(SUM_STR_MATCHING, kMatching),
                                 END};
// Used in place of kGraphics on a monochrome device. It has no balance or matching group, and 1314
// with its four adjustment groups stands one level higher, directly below the graphics heading.
const SummaryNode kGraphicsMono[] = {LINE(271),
                                     LINE(1346),
                                     LINE(1314),
                                     GROUP(SUM_STR_ADJUST_A, kAdjustA),
                                     GROUP(SUM_STR_ADJUST_B, kAdjustB),
                                     GROUP(SUM_STR_ADJUST_C, kAdjustC),
                                     GROUP(SUM_STR_ADJUST_D, kAdjustD),
                                     END};

// ---- Advanced ----

const SummaryNode kOptions[] = {LINE(457),  LINE(1332), LINE(1324), LINE(11),   LINE(1333), LINE(1331), LINE(1336),
                                LINE(1344), LINE(8206), LINE(440),  LINE(1321), LINE(1854), LINE(1345), LINE(1318),
                                LINE(1316), LINE(455),  LINE(454),  LINE(1293), LINE(1294), LINE(1302), LINE(330),
                                LINE(1319), LINE(443),  LINE(345),  LINE(1325), LINE(386),  END};
const SummaryNode kAdvanced[] = {LINE(1334), LINE(1320), LINE(458), LINE(5146), LINE(5147), LINE(456),
                                 GROUP(SUM_STR_OPTIONS, kOptions), END};

// The graphics group must point at kGraphics itself, because sum_MonochromeList recognises the
// list by its address; a copy would keep the colour lines on a monochrome device.
const SummaryNode kRoot[] = {GROUP(SUM_STR_BASIC, kBasic), GROUP(SUM_STR_SOURCE, kSource),
                             GROUP(SUM_STR_GRAPHICS, kGraphics), GROUP(SUM_STR_ADVANCED, kAdvanced), END};

// ---- lists chosen by a value ----

const SummaryNode kLayoutPoster[] = {LINE(296), LINE(1285), END};
const SummaryNode kLayoutBooklet[] = {LINE(322), LINE(446), LINE(323), LINE(1291), LINE(1292), LINE(324), LINE(1328),
                                      END};
// The list names 5130 even for models with the long password; sum_ValueText reads 5159 in its
// place when it writes the line.
const SummaryNode kJobSecure[] = {LINE(5129), LINE(5130), LINE(335), LINE(1831), END};
const SummaryNode kJobSample[] = {LINE(5129), LINE(335), LINE(1831), END};
const SummaryNode kJobDelayed[] = {LINE(451), LINE(452), LINE(335), LINE(1831), END};

const SummaryNode kPagesMode0[] = {LINE(332), LINE(333), LINE(388), END};
const SummaryNode kInsertA[] = {LINE(410), LINE(414), LINE(412), END};
const SummaryNode kInsertB[] = {LINE(411), LINE(447), LINE(413), END};
// Unlike mode 0, the later modes hold inner groups, which the builder's recursion handles like
// other nodes with children.
const SummaryNode kPagesMode1[] = {LINE(404),  LINE(407), LINE(405), LINE(408), LINE(406), LINE(409),
                                   LINE(1834), GROUP(SUM_STR_INSERT_A, kInsertA),
                                   GROUP(SUM_STR_INSERT_B, kInsertB), END};
const SummaryNode kInsertC[] = {LINE(447), END};
// Differs from mode 1 by the extra setting 1340 and by a single insert group, which holds only
// 447.
const SummaryNode kPagesMode2[] = {LINE(404), LINE(1340), LINE(407), LINE(405), LINE(408), LINE(406),
                                   LINE(409), LINE(1834), GROUP(SUM_STR_INSERT_C, kInsertC), END};

}  // namespace

// The template is constant static data, so the caller must not free it, and the pointer stays
// valid while the program runs.
const SummaryNode *sum_RootTemplate()
{
    return kRoot;
}

// Null means that the list has no monochrome form and the caller keeps its own. The builder asks
// at each group, so kGraphics gives kGraphicsMono, while kAdjustA, reached one step further down,
// gives null and stays as it is.
const SummaryNode *sum_MonochromeList(const SummaryNode *list)
{
    return list == kGraphics ? kGraphicsMono : nullptr;
}

// A mode other than 1 or 2 gives null, and the layout line then stands without children.
const SummaryNode *sum_LayoutModeList(INT mode)
{
    return mode == 1 ? kLayoutPoster : mode == 2 ? kLayoutBooklet : nullptr;
}

// Types 3 and 4 share one list. Other values, such as 0, give null, so the job type line is shown
// with nothing below it.
const SummaryNode *sum_JobTypeList(INT jobType)
{
    switch (jobType) {
    case 1:
        return kJobSecure;
    case 2:
        return kJobSample;
    case 3:
    case 4:
        return kJobDelayed;
    default:
        return nullptr;
    }
}

// An unknown mode gives null, which leaves the page-number group as a bare heading.
const SummaryNode *sum_PageListModeList(INT mode)
{
    return mode == 0 ? kPagesMode0 : mode == 1 ? kPagesMode1 : mode == 2 ? kPagesMode2 : nullptr;
}
