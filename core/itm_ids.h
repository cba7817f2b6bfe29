// Names of the setting items that the code reads, writes or tests, and of the
// value codes that share numbers with items (paper codes, paper-source codes).
// The numbers are the stored item ids: they are part of the settings blocks, the
// model description files and the exchanged formats, and never change. Tables
// that place items by number stay numbered, as the layouts they copy are: the
// item map (itm_map.cpp), the behaviour table in map order (itm_behav.cpp), the
// old-id runs (utl_itemids.cpp) and the field map of the stored user-setting
// record (dmv_device.cpp, sto_user.cpp); so do the model descriptions, the
// models the tests build and the golden files. Everywhere else an item is named
// here; a new item gets its name, from what the setting is, in the commit that
// first uses it. Item 0x9030 is ITM_ITEM_CATALOGUE_LEVEL (itm.h). The brenna
// command names a setting that its model gives no feature by its name here
// (ITEM_DM_COPIES shows as "dm copies"), read from this file when it is built.
//
// Items come in families laid out side by side (twelve image-adjustment values,
// twenty user papers, fifteen tray rows): a family is named by its first id, and
// the code adds the member's place.
#pragma once

// ---- the public DEVMODEW fields (DriverDevmode 0-219) ----

#define ITEM_DM_DEVICE_NAME 1u       // dmDeviceName, 64-byte text
#define ITEM_DM_SPEC_VERSION 2u      // dmSpecVersion (0x401)
#define ITEM_DM_DRIVER_VERSION 3u    // dmDriverVersion (the layout word 0x5040)
#define ITEM_DM_SIZE 4u              // dmSize (220)
#define ITEM_DM_DRIVER_EXTRA 5u      // dmDriverExtra (1328)
#define ITEM_DM_FIELDS 6u            // dmFields
#define ITEM_DM_ORIENTATION 7u       // dmOrientation: 1 portrait, 2 landscape
#define ITEM_DM_PAPER_SIZE 8u        // dmPaperSize: the paper code
#define ITEM_DM_PAPER_LENGTH 9u      // dmPaperLength, 0.1 mm
#define ITEM_DM_PAPER_WIDTH 10u      // dmPaperWidth, 0.1 mm
#define ITEM_DM_SCALE 11u            // dmScale, percent
#define ITEM_DM_COPIES 12u           // dmCopies
#define ITEM_DM_DEFAULT_SOURCE 13u   // dmDefaultSource: the paper-source code
#define ITEM_DM_RESOLUTION_PAIR 14u  // DWORD: low word dmPrintQuality, high word the next field
#define ITEM_DM_COLOR 15u            // dmColor: 1 monochrome, 2 colour
#define ITEM_DM_DUPLEX 16u           // dmDuplex: 1 simplex, 2 long edge, 3 short edge
#define ITEM_DM_TT_OPTION 17u        // dmTTOption
#define ITEM_DM_COLLATE 18u          // dmCollate
#define ITEM_DM_FORM_NAME 19u        // dmFormName, 64-byte text
#define ITEM_DM_PRINT_QUALITY 20u    // dmPrintQuality as a SHORT (dots per inch)
#define ITEM_DM_Y_RESOLUTION 21u     // dmYResolution
#define ITEM_DM_ICM_METHOD 22u       // dmICMMethod
#define ITEM_DM_ICM_INTENT 23u       // dmICMIntent
#define ITEM_DM_MEDIA_TYPE 24u       // dmMediaType
#define ITEM_DM_DITHER_TYPE 25u      // dmDitherType

// ---- the driver's private part of the DEVMODE ----

#define ITEM_PRIVATE_LAYOUT_WORD 257u   // first word of the private part (0x5040)
#define ITEM_PRIVATE_CONFIG_STAMP 258u  // configuration stamp of the private part (0x2163)
#define ITEM_MODEL_NAME 259u            // the model's name, 64-byte text
#define ITEM_FLAG_WORD_1 260u           // DWORD view of the FLAG items 1281-1312
#define ITEM_FLAG_WORD_2 261u           // DWORD view of the FLAG items 1313-1344
#define ITEM_OUTPUT_PAPER 262u          // output paper size (PAPER_CODE_SAME_AS_PAPER: the paper itself)
#define ITEM_SCALING 263u               // scaling, percent
#define ITEM_PAPER_TRAY 265u            // paper tray (SOURCE_CODE_AUTO_SELECT: automatic)
#define ITEM_SOURCE_B 266u              // the source checked against the second kind of source records
#define ITEM_BINDING_EDGE 267u          // physical binding edge, made from the logical position 325
#define ITEM_BINDING_MARGIN 268u        // binding margin (stored in 0.1 mm, shown in mm)
#define ITEM_MARGIN_B 269u              // a second length stored in 0.1 mm and shown in mm
#define ITEM_COLOR_MODE 270u            // colour mode (1 = monochrome)
#define ITEM_COLOR_SETTING 271u         // the colour setting of the colour mode (8 offers 1307)
#define ITEM_OBJECT_CLASS 272u          // the object class whose settings are shown (0 text, 1 graphics, 2 images)
#define ITEM_IMAGE_ADJUST_MASK 273u     // which colour channels the adjustment values change (bits 1, 2, 4)
// Image adjustment: three kinds of four SHORT values each, the value for all
// channels first and then one per channel (mask bits 1, 2 and 4).
#define ITEM_BRIGHTNESS 274u
#define ITEM_SATURATION 278u
#define ITEM_CONTRAST 282u
#define ITEM_IMAGE_ADJUST_LAST 285u
// The colour profile: 286 its kind (1 white point and gamma from 287 and 288,
// 2 profile files), 291 the outside colour engine's mode.
#define ITEM_COLOR_PROFILE_KIND 286u
#define ITEM_WHITE_POINT 287u  // index into 5000, 6500, 9300 kelvin
#define ITEM_GAMMA 288u        // index into the gamma codes 10-26
#define ITEM_COLOR_ENGINE_MODE 291u
#define ITEM_FONT_SUBSTITUTION 292u  // font substitution
#define ITEM_COLOR_MATCHING 293u     // colour matching (3 = by the system)
#define ITEM_PAGES_PER_SHEET 295u    // pages per sheet
#define ITEM_POSTER_TILES 296u       // poster tile grid: high byte across, low byte down
// The stamp: its name (297 read as the name, 298 offered as a choice among the
// stored stamps: one text), text, colour, frame, alignment and font.
#define ITEM_STAMP_NAME 297u
#define ITEM_STAMP_CHOICE 298u
#define ITEM_STAMP_TEXT 299u
#define ITEM_STAMP_COLOR_CHOICE 300u  // the colour choice of the stamp's colour list
#define ITEM_STAMP_COLOR 301u         // COLORREF
#define ITEM_STAMP_FRAME 302u         // 0 none, 1 rectangle, 2 circle
#define ITEM_STAMP_ALIGNMENT 303u     // high byte left/centre/right, low byte top/middle/bottom
#define ITEM_STAMP_FONT 304u          // LOGFONTW; the items up to 319 view its fields
#define ITEM_STAMP_FACE_NAME 305u     // lfFaceName, 64-byte text
#define ITEM_STAMP_FONT_HEIGHT 306u   // lfHeight, the size in points
#define ITEM_STAMP_WEIGHT 307u        // lfWeight
#define ITEM_STAMP_ITALIC 308u        // lfItalic
#define ITEM_STAMP_FONT_WIDTH 319u    // lfWidth
#define ITEM_STAMP_ESCAPEMENT 309u    // lfEscapement
#define ITEM_STAMP_ORIENTATION 310u   // lfOrientation
#define ITEM_STAMP_OWN_COLOR 1855u    // COLORREF that colour choice 8 stands for
#define ITEM_STAMP_ESCAPEMENT_2 311u  // lfEscapement once more
#define ITEM_STAMP_ANGLE_FIRST 309u   // 309-311: the angles, in tenths of a degree
#define ITEM_STAMP_ANGLE_LAST 311u
#define ITEM_STAMP_LAST 320u       // the stamp items end here (with 1286-1288)
#define ITEM_STAPLE 320u           // physical staple value sent to the finisher
#define ITEM_LAYOUT_KIND 321u      // layout kind (1 poster, 2 booklet)
#define ITEM_BOOKLET_SHEETS 323u   // sheets per booklet section
#define ITEM_MARGIN_C 324u         // a third length stored in 0.1 mm and shown in mm
#define ITEM_BINDING_POSITION 325u // logical binding position (the model's choice)
#define ITEM_STAPLE_POSITION 326u  // logical staple position (the model's choice)
#define ITEM_PER_PAGE_FIRST 327u   // 327, 328: values shown with "per page"
#define ITEM_PER_PAGE_SECOND 328u
#define ITEM_ACCOUNT_STRING 329u        // account string, ANSI text in the settings
#define ITEM_BANNER_SHEET 332u          // banner sheet (0 none, 1, 2)
#define ITEM_BANNER_TRAY 333u           // the tray of the banner sheet
#define ITEM_JOB_TYPE 334u              // job type (0 normal, 1 secure print, 2 sample print, 3 box print,
                                        // 4 delayed print)
#define ITEM_JOB_NAME_MODE 335u         // 0: the job name item, 1: the document name
#define ITEM_HEADER_MODE 336u           // header mode switch
#define ITEM_PUNCH 341u                 // physical punch value sent to the finisher
#define ITEM_PUNCH_POSITION 344u        // logical punch position (the model's choice)
#define ITEM_MONOCHROME_REQUEST 345u    // 1 = print in black and white
#define ITEM_AT_600_DPI 346u            // reads 0 unless the print quality is 600 dpi; never listed
#define ITEM_LIST_HIDDEN 348u           // never listed with a conflict
#define ITEM_UNCOMPARED_WORD 349u       // left out when two documents are compared
#define ITEM_COLOR_SETTING_LINKED 350u  // goes back to its default with ITEM_COLOR_SETTING
#define ITEM_ANNOTATION_FONT 357u       // LOGFONTW; 358-372 view its fields
#define ITEM_ANNOTATION_FACE_NAME 358u  // lfFaceName, 64-byte text
#define ITEM_ANNOTATION_FONT_HEIGHT 359u
#define ITEM_ANNOTATION_FONT_BYTES 365u  // 365-371: lfUnderline to lfPitchAndFamily
#define ITEM_ANNOTATION_FONT_WIDTH 372u
#define ITEM_ANNOTATION_COLOR 373u      // COLORREF of the header and footer texts
#define ITEM_JOB_SETTINGS_PATH 374u    // per-job settings file path, 258-byte text
#define ITEM_FAX_COVER_SHEET 376u      // 1: a fax goes with a cover sheet (with two or more recipients, a job each)
#define ITEM_FAX_ONE_HEADER 379u       // non-zero: one job header for all fax recipients
#define ITEM_FAX_RECIPIENT_COUNT 380u  // the number of fax recipients
#define ITEM_FAX_AS_PRINTER 381u       // 1: a fax model's job prints as on a printer (the prompt offers both groups)
#define ITEM_EDGE_TO_EDGE 383u         // 1: print to the paper's edges, without the paper's margins
#define ITEM_NUMERIC_CHOICE 385u       // a number chosen from 50 to 240
#define ITEM_PAPER_MARGIN_MODE 387u    // 1: per-paper margins, carried in a trailer after the DEVMODE
#define ITEM_MANUAL_SOURCE_KIND 388u   // what the manual sources hold (decides their header code)
#define ITEM_SOURCE_A 389u             // the source checked against the paper when 1313 is set
#define ITEM_COLOR_CHANNEL 391u        // colour channel (0 black, 1 cyan, 2 magenta, 3 yellow)
#define ITEM_COLOR_WORD_FIRST 392u     // 392-400: DWORD views of the colour words
#define ITEM_COLOR_WORD_LAST 400u
// Colour balance: three tone words of each channel (cyan 392-394, magenta
// 395-397, yellow 398-400, black 401-403), stored as a factor of the tone's
// base (1, 256, 65536) and shown as a step: factor = base x 2^(step + 3).
#define ITEM_COLOR_BALANCE_FIRST 392u
#define ITEM_COLOR_BALANCE_LAST 403u
// Sheets between the pages: the cover (separator), trailing and insert sheets
// take their trays from 407-409; the inserts their papers and orientations
// from 410-413 (410/412 for the manual tray, 411/413 for SOURCE_CODE_INSERTER).
#define ITEM_COVER_TRAY 407u
#define ITEM_TRAILING_TRAY 408u
#define ITEM_INSERT_TRAY 409u
#define ITEM_INSERT_PAPER_SIZE 410u
#define ITEM_INSERTER_PAPER_SIZE 411u
#define ITEM_INSERT_PAPER_ORIENTATION 412u
#define ITEM_INSERTER_PAPER_ORIENTATION 413u
#define ITEM_BOX_NUMBER 435u      // box number, digits
#define ITEM_BOX_PASSWORD 436u    // short box password, four digits, stored as typed
#define ITEM_FEED_EDGE 438u       // 2: long edge first, else short edge
#define ITEM_EXTENDED_IN_USER_STORE 439u  // 1: a sheet stored the extended settings in a per-job file or
                                         // the per-user key, 0 (the default): in printer data
#define ITEM_SELECTED_ENTRY 442u  // index of the selected entry of a sheet's list
#define ITEM_PRINT_MODE 443u      // print mode; never in item lines
#define ITEM_BOOKLET_KIND 446u    // 0 one booklet, 1 sections of the device's sheets, 2 of 323
#define ITEM_PRINT_HOUR 451u      // delayed print time
#define ITEM_PRINT_MINUTE 452u
#define ITEM_BLACK_PRINT 454u          // text and brushes printed black: bit 1 from 1308, bit 2 from 1311
#define ITEM_BLACK_PRINT_B 455u        // the same pair of bits made from 1306 and 1309
#define ITEM_PRINTER_OPTION_A 456u     // copied from the printer's ITEM_DEVICE_OPTION_A
#define ITEM_SOURCE_FOLLOWS_TRAY 457u  // the paper source follows the tray item
#define ITEM_FLAG_WORD_3 462u          // DWORD view of the FLAG items 1345-1376
#define ITEM_MARGIN_LEVEL 463u         // paper margins: 1 per user, else the printer's (default 0); not compared

// FLAG items in the words of 260, 261 and 462.
#define ITEM_SCALING_ON 1281u             // the scaling of 263 applies (not checked while off)
#define ITEM_CHECKED_APART 1284u          // its check always answers code 6
#define ITEM_STAMP_FIRST_PAGE_ONLY 1286u  // the stamp on the first page only
#define ITEM_PROFILE_ON 1303u             // the text and graphics profile of ITEM_PROFILE_PATH is used
#define ITEM_IMAGE_PROFILE_ON 1304u       // images have a profile: 1305 set, the same one; else 1833
#define ITEM_BLACK_PRINT_B_LOW 1306u      // the older flags that 454 and 455 are made from
#define ITEM_COLOR_SETTING_FLAG 1307u     // available while ITEM_COLOR_SETTING is 8
#define ITEM_BLACK_PRINT_LOW 1308u
#define ITEM_BLACK_PRINT_B_HIGH 1309u
#define ITEM_BLACK_PRINT_HIGH 1311u
#define ITEM_REVERSE_ORDER 1312u
#define ITEM_SOURCE_A_ON 1313u            // the source of 389 is used
#define ITEM_IMAGE_ADJUST_DETAILED 1314u  // image-adjustment mode: per channel
#define ITEM_COLOR_ONLY_FLAG 1317u        // available only for colour
#define ITEM_MONO_ONLY_FLAG 1318u         // available only in monochrome
#define ITEM_ACCOUNT_LINE_OFF 1321u       // the account line is not written
#define ITEM_SCALE_FIELD_VALID 1324u      // dmScale is announced
#define ITEM_BKTP_LINE_ON 1328u           // the @BKTP line is written
#define ITEM_LAYOUT_SWITCH 1330u          // a layout switch of the model's catalogue (layout dialog)
#define ITEM_PAPER_FIELDS_VALID 1331u     // the paper-size fields are announced
#define ITEM_OFFER_STREAM_VERSION 1332u   // applications are told the device's stream version
#define ITEM_FAX_MODE 1333u
#define ITEM_PRINTER_OPTION_B 1334u  // copied from the printer's ITEM_DEVICE_OPTION_B
#define ITEM_FONT_TYPE 1335u
#define ITEM_PAGE_FRAMES 1337u       // a frame drawn around each page of an N-up side
#define ITEM_DRIVER_COLLATE 1344u  // the driver collates (bit 31 of the second word)

// ---- what the job options and the page layout read (private part, in id order) ----

#define ITEM_PAGE_ORDER 264u               // order the pages of a sheet fill its cells, 0 to 6
#define ITEM_LAYOUT_ORIENTATION 294u       // orientation of the sheet's layout; 0 takes the page's
#define ITEM_BOOKLET_BINDING 322u          // booklet binding: 1 left (page 1 the front cover), 0 right
#define ITEM_JOB_COPY_NAME 338u            // the job copy's file name, 18-byte text
#define ITEM_RESET_EVERY_SIDE 339u         // the command layer is reset at every side
#define ITEM_ANNOTATION_VALUE_FIRST 351u   // six header and footer values, 351 to 356
#define ITEM_PAGE_ALIGNMENT 382u           // where a scaled page sits in its cell, 0 to 4
#define ITEM_ZERO_MARGINS 383u             // 1: the paper margins show zeros while per-paper margins are off
#define ITEM_COVER_SHEET_ON 404u           // a cover or separator sheet from its own tray
#define ITEM_TRAILING_SHEET_ON 405u        // a sheet after the job from its own tray
#define ITEM_INSERT_SHEETS_ON 406u         // sheets inserted before chosen pages
#define ITEM_TURN_PAGES 437u               // 180-degree turn: 0 none, 1 landscape, 2 portrait, 3 all pages
#define ITEM_IMAGE_SHIFT_MODE 459u         // image shift: 1 by the two distances
#define ITEM_IMAGE_SHIFT_X 460u            // 0.1 mm
#define ITEM_IMAGE_SHIFT_Y 461u            // 0.1 mm
#define ITEM_SCALING_SHRINKS_GUTTER 1283u  // the binding gutter shrinks the area instead of moving it
#define ITEM_POSTER_MARKS 1285u            // cut marks on poster tiles
#define ITEM_STAMP_LIGHT 1287u             // the stamp in its light (half-tone) colour
#define ITEM_STAMP_REPEAT 1288u            // the stamp repeated in a grid over the page
#define ITEM_NEAR_GREY 1289u               // near-grey colours count as grey
#define ITEM_BOOKLET_GUTTER_ON 1291u
#define ITEM_BOOKLET_GUTTER_SHRINKS 1292u
#define ITEM_GRAPHICS_MODE_A 1293u
#define ITEM_GRAPHICS_MODE_B 1294u
#define ITEM_ANNOTATION_SWITCH_FIRST 1296u  // six switches of the header and footer values, 1296 to 1301
#define ITEM_ANNOTATION_USER 1296u           // the user name
#define ITEM_ANNOTATION_USER_COMPUTER 1297u  // the user and computer name
#define ITEM_ANNOTATION_DOCUMENT 1298u       // the document name
#define ITEM_ANNOTATION_PAGE 1299u           // the page number (no text of its own)
#define ITEM_ANNOTATION_DATE 1300u           // the date
#define ITEM_ANNOTATION_TIME 1301u           // the time
#define ITEM_EXTRA_HOLD 1339u               // pages are held for the extra value
#define ITEM_COVER_FROM_TRAY 1340u          // the cover sheet is printed on, else left blank as a separator

// ---- ExtendedSettings ----

#define ITEM_EXTENDED_LAYOUT_WORD 1793u  // 0x5040
#define ITEM_FAX_SEND_TIME_ON 1800u      // a fax's send time is set
#define ITEM_FAX_SEND_HOUR 1801u
#define ITEM_FAX_SEND_MINUTE 1802u
#define ITEM_RANGED_NUMBER_A 1812u  // numbers range-checked and confirmed when changed
#define ITEM_RANGED_NUMBER_B 1814u
#define ITEM_MARGIN_PAPER 1824u  // the paper of the margins; 1825-1828 the four margins
#define ITEM_MARGIN_FIRST 1825u
#define ITEM_MARGIN_LAST 1828u
#define ITEM_JOB_COPY_FOLDER 1829u  // 256-byte text
#define ITEM_JOB_NAME 1831u
#define ITEM_PROFILE_PATH 1832u        // profile file of text and graphics
#define ITEM_IMAGE_PROFILE_PATH 1833u  // profile file of images
#define ITEM_INSERT_PAGE_FIRST 1834u   // 1834-1853: the page numbers that take an insert sheet
#define ITEM_INSERT_PAGE_LAST 1853u
#define ITEM_LONG_BOX_PASSWORD 1858u  // long box password, stored scrambled

// ---- DeviceSettings ----

#define ITEM_OPTION_FIRST 4097u     // installed options: FLAG items 4097-4160, BYTE items 4353-4362
#define ITEM_OPTION_BIT_LAST 4128u  // the last option with a standard-equipment bit
#define ITEM_LOWER_TRAY_INSTALLED 4098u
#define ITEM_COLLATE_OPTION_A 4099u  // with 4123: the printer collates itself when both are off
#define ITEM_STAPLER_INSTALLED 4101u
#define ITEM_DUPLEX_UNIT_INSTALLED 4103u
#define ITEM_FAX_PREFIX_OPTION 4111u  // read with the fax prefixes, not used by them
#define ITEM_COLLATE_OPTION_B 4123u
#define ITEM_COLOR_CENSUS_OPTION 4129u
#define ITEM_OPTION_LAST 4362u
#define ITEM_COUNTRY_DEFAULT_A 4356u  // option bytes whose defaults come from the country table
#define ITEM_COUNTRY_DEFAULT_B 4358u
#define ITEM_USER_NAME 5121u            // 66-byte text
#define ITEM_USER_WORD 5123u            // counts among the installed-option conditions
#define ITEM_STREAM_UPGRADE_KIND 5125u  // decides the stream version written by an upgrade
#define ITEM_COLOR_CENSUS_LIMIT 5126u   // census: most colours in the low byte, white counted in bits 8-11
#define ITEM_USER_ID_MODE 5127u         // the user-id selector while the account mode is 0
#define ITEM_USER_ID 5129u              // stored scrambled
#define ITEM_PASSWORD 5130u             // short password of secure print, stored as typed
#define ITEM_STAPLER_IN_USE 5134u       // the installed stapler is used
#define ITEM_MODEL_CLASS 5137u
#define ITEM_LOCK 5138u              // the lock value of the sheets
#define ITEM_FAX_FIRST_PREFIX 5141u  // text, at most 5 characters
#define ITEM_FAX_FIRST_PREFIX_ON 5142u
#define ITEM_FAX_SECOND_PREFIX 5143u
#define ITEM_FAX_SECOND_PREFIX_ON 5144u
#define ITEM_FAX_NO_PREFIX 5145u
#define ITEM_UI_LANGUAGE 5146u             // user-interface language id of the resource module
#define ITEM_USER_TEXT 5147u               // 258-byte text of the user block; its length rule counts from 1
#define ITEM_ACCOUNT_GROUP 5148u           // 26-byte text of the account data
#define ITEM_ACCOUNT_USER_NAME 5150u       // user name of the account data
#define ITEM_SPECIAL_1 5153u               // policy key "Special1"; with 4129 it turns the colour census on
#define ITEM_BOOKLET_SECTION_SHEETS 5158u  // sheets per booklet section of booklet kind 1
#define ITEM_LONG_PASSWORD 5159u           // long password of secure print, stored scrambled
#define ITEM_ACCOUNT_CODE 5161u          // 34-byte text of the account data
#define ITEM_ACCOUNT_MODE 5163u
#define ITEM_PROMPT_ADMIN 5164u          // prompt for the user's name (account mode 0)
#define ITEM_PROMPT_USER 5165u           // prompt for the user's name (account mode not 0)
// The print-time credentials prompt: 0 in the switch it reads (5168 while the
// account mode is 0, else 5169) opens it at the model's defaults; the masks
// star the identity fields (5170 both identities, 5172 the third field, while
// the account mode is 0; 5171 all three otherwise).
#define ITEM_CREDENTIALS_KEEP_ACCOUNT 5168u
#define ITEM_CREDENTIALS_KEEP 5169u
#define ITEM_CREDENTIALS_MASK_IDS 5170u
#define ITEM_CREDENTIALS_MASK 5171u
#define ITEM_CREDENTIALS_MASK_THIRD 5172u
#define ITEM_ACCOUNT_OWNER_NAME 5174u    // second user name of the account data
#define ITEM_ACCOUNT_OWNER_PASSWORD 5175u  // its password (stored scrambled)
#define ITEM_ACCOUNT_OWNER_EXTRA 5176u     // the prompt's third field of the first group (stored as typed)
#define ITEM_ACCOUNT_USER_ID_MODE 5178u  // the user-id selector while the account mode is not 0
#define ITEM_OWNER_FROM_INPUT 5183u      // the job owner comes from the user's input
#define ITEM_ACCOUNT_SECOND_ID 5184u        // the prompt's second group: identity
#define ITEM_ACCOUNT_SECOND_PASSWORD 5185u  // its password (stored scrambled)
// Printer options copied into every document (to 456, 457, 1332, 1333, 1334).
#define ITEM_DEVICE_FAX_MODE 5648u
#define ITEM_DEVICE_OFFER_STREAM_VERSION 5649u
#define ITEM_DEVICE_OPTION_B 5650u
#define ITEM_DEVICE_OPTION_A 5651u
#define ITEM_DEVICE_SOURCE_FOLLOWS_TRAY 5652u
// The twenty user papers: slot i has its width at 5889 + i, its height at
// 5909 + i and its name at 5929 + i.
#define ITEM_USER_PAPER_WIDTH 5889u
#define ITEM_USER_PAPER_HEIGHT 5909u
#define ITEM_USER_PAPER_NAME 5929u
#define ITEM_USER_PAPER_NAME_LAST 5948u
#define ITEM_USER_PAPER_SLOTS 20u
// The tray table: fifteen rows of five words; word k of row r is item
// ITEM_TRAY_TABLE + 15 * k + r.
#define ITEM_TRAY_TABLE 6145u
#define ITEM_TRAY_TABLE_ROWS 15u
#define ITEM_PER_COPY_HEADER_TEXT 8201u
#define ITEM_DEVICE_SIZE 8202u          // 4492
#define ITEM_DEVICE_CONFIG_STAMP 8203u  // 0x2163
#define ITEM_DEVICE_LAYOUT_WORD 8204u   // 0x5040
#define ITEM_STREAM_VERSION 8205u
#define ITEM_UPGRADED_FLAG 8206u  // set to its model default by an upgrade from 0x4004
#define ITEM_DEVICE_RANGED_NUMBER 8210u  // a device number range-checked and confirmed when changed

// Settings whose values only the layout and paper-feed previews tell apart.
#define ITEM_FEED_STAPLE 342u       // feed preview: 1 or 2 picks its staple layer
#define ITEM_FEED_PUNCH 343u        // feed preview: punch holes shown when not 0
#define ITEM_SOURCE_A_KIND 441u     // with 1313: 1 shows the second source icon
#define ITEM_PUNCH_HOLES 445u       // 1 the second kind of holes (when 5154 is 0)
#define ITEM_OUTPUT_ICON 448u       // 1 to 4 choose the icon at the preview's top
#define ITEM_OUTPUT_ICON_FLAG 449u  // 1 the second form of that icon
#define ITEM_BANNER_PLACE 458u      // 1 marks the banner icon
#define ITEM_FEED_EXTRA_ON 1329u    // feed preview: its second set of layers
#define ITEM_PUNCH_UNIT 5154u       // device block: 1 the punch unit of the third kind

// ---- ids outside the item map ----

// Ids that the job header and the constraint checks take like items but that
// have no storage: the header works their values out, the checks answer them.
#define ITEM_HEADER_USER_NAME 0x2001u      // the logon user's name
#define ITEM_HEADER_PRINT_TIME 0x8010u     // the delayed print time of 451 and 452
#define ITEM_HEADER_DOCUMENT_NAME 0x9026u  // the document's name
#define ITEM_STAMP_ADD 0x9001u             // a user stamp is to be added
#define ITEM_STAMP_SELECT 0x9002u          // a stamp is chosen
#define ITEM_STAMP_USE_STORED 0x9003u      // a stored user stamp is chosen

// ---- paper codes (values of ITEM_DM_PAPER_SIZE, ITEM_OUTPUT_PAPER, ...) ----

// The twenty user-defined papers: codes 262-266 are slots 0-4, codes 287-301
// slots 5-19 (code = PAPER_CODE_USER_HIGH_BASE + slot).
#define PAPER_CODE_USER_FIRST 262u
#define PAPER_CODE_USER_LOW_LAST 266u
#define PAPER_CODE_USER_HIGH_FIRST 287u
#define PAPER_CODE_USER_LAST 301u
#define PAPER_CODE_USER_HIGH_BASE 282u
// The output paper is the paper itself.
#define PAPER_CODE_SAME_AS_PAPER 267u
// A paper of the size the user typed (the choice that stands for it).
#define PAPER_CODE_CUSTOM_SIZE 275u
// dmPaperSize DMPAPER_USER: the DEVMODE gives the paper's width and length.
#define PAPER_CODE_DEVMODE_SIZE 256u

// ---- paper-source codes (values of ITEM_DM_DEFAULT_SOURCE, ITEM_PAPER_TRAY, ...) ----

#define SOURCE_CODE_FORM_SOURCE 15u   // dmDefaultSource: take the source from the form
#define SOURCE_CODE_AUTO_SELECT 258u  // the tray item: automatic selection
#define SOURCE_CODE_INSERTER 264u     // the inserter, which takes ITEM_INSERTER_PAPER_SIZE
