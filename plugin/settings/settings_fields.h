// The one table of the plug-in's settings: for every setting its form name,
// file key, kind, capacity, default, the rule by which an edit applies to it
// and its control in the configuration dialog. The settings file (keys and
// their order), the web form's rows, the XML settings document, the web
// settings command and the dialog's General, Response and Advanced pages are
// all driven by it. Adding a setting is one row (settings_rows.h) and its
// field in a record.
//
// Thread: the player's, like the settings themselves.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/settings/ini_store.h"

struct Settings;

// The record a row's value lives in; the file holds the groups in this order.
enum class SettingsGroup { kAccess, kServer, kDialog, kLists, kCommands, kResponse };

// How a row is stored, shown and edited.
//   kind           file value           form control            XML value   edit rule
//   kSwitch        0 or 1 (on if not 0) select Enabled/Disabled "yes"/"no"  on unless "no"
//   kCheckbox      0 or 1 (on if not 0) checkbox                "on"/"off"  on if "on"
//   kNumber        signed decimal       text input              decimal     digits only
//   kChoice        0 .. choices - 1     select of the choices   decimal     digits, below choices
//                  (a file value outside the choices loads as the default)
//   kText          text, cut            text input              escaped     the text (form-decoded)
//   kPath          a kText naming a file; which paths an edit may set is a PathPolicy
//   kPassword      the password's hash  (not on the form)
//   kCommandFlags  COMMAND%d_ACTIVE per command and COMMAND_NUM; a radio pair per command on the
//                  form, nCmd0 .. nCmd21 in XML and in an edit ("enabled" enables)
//   kLists         BLOCK_LEN, BLOCK%d, USER_LEN, USER%d, QUEUE_LEN, QUEUE%d (not on the form)
// Every rule is an ASCII case-blind comparison. An edit that fails its rule
// leaves the setting as it was.
enum class FieldKind {
  kSwitch,
  kCheckbox,
  kNumber,
  kChoice,
  kText,
  kPath,
  kPassword,
  kCommandFlags,
  kLists
};

// What a path names, and so which names an edit from the web may give it.
enum class PathKind { kNone, kStylesheet, kLogFile };

// Who edits, and so which paths may be set: the web only paths that resolve
// inside the plug-in's folder to a file of the setting's kind (a ".css"
// stylesheet, a ".log" or ".txt" log), the local dialog any path. An empty
// path gives the default under both.
enum class PathPolicy { kConfined, kAnywhere };

// The pages of the configuration dialog that show settings, by their tab
// index.
enum class DialogPage : int { kNone = -1, kGeneral = 0, kResponse = 2, kAdvanced = 4 };

// A rectangle on a dialog page, in dialog units.
struct DialogPlace {
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
};

// A row's control in the configuration dialog. Its kind follows from the
// row's: kSwitch and kChoice a drop-down list of the entries, kCheckbox a
// check box with the label as its own text (on its left), every other kind
// an edit box (kNumber digits only, kPassword masked, multi_line of several
// lines) with the label as a text of its own before it. The box takes the
// row's capacity (kPassword: the password's, not its hash's).
struct DialogControl {
  DialogPage page = DialogPage::kNone;  // kNone: not in the dialog
  int order = 0;                        // its place in the page's tab order, from 0
  int id = 0;                           // the control's id, fixed
  DialogPlace place = {};
  const char* label = nullptr;
  int label_id = 0;  // the label's own id; 0 for a check box, which holds its label
  DialogPlace label_place = {};
  // A drop-down list's entries by value (a switch: off, on), where they are
  // not the form's choice_labels; null: those.
  const char* entries[2] = {};
  bool multi_line = false;  // an edit box of lines, wrapped, Enter starting a new one
};

struct SettingsField {
  // The name in the form, the XML document and an edit (kCommandFlags: the
  // prefix "nCmd" of the names, one per command); null: in the file only.
  const char* form_name = nullptr;
  const char* file_key = nullptr;  // null for kCommandFlags and kLists, whose keys are numbered
  FieldKind kind = FieldKind::kText;
  SettingsGroup group = SettingsGroup::kAccess;
  // kText, kPath: the characters kept (a longer text is cut); kNumber: the
  // form's maxlength; kChoice: the number of values.
  int capacity = 0;
  // kText, kPath: what an empty text stands for (kPath: inside the plug-in's
  // folder); null: none. kChoice and kNumber: default_number.
  const char* default_text = nullptr;
  int default_number = 0;
  PathKind path_kind = PathKind::kNone;
  int form_position = -1;  // order on the form, in XML and in an edit; -1: not there

  // On the HTML form: the cell's id, the label before the control, a text
  // input's size, and a select's option labels.
  const char* cell_id = nullptr;
  const char* label = nullptr;
  int input_size = 0;
  const char* choice_labels[2] = {};  // by value (kSwitch: off, on)

  DialogControl dialog = {};

  // The value, by kind: a flag (kSwitch, kCheckbox), a number (kNumber,
  // kChoice) or a text (kText, kPath). A text setter applies the setting's
  // own rules (default for an empty text, cut to the capacity).
  bool (*get_flag)(const Settings&) = nullptr;
  void (*set_flag)(Settings&, bool) = nullptr;
  int (*get_number)(const Settings&) = nullptr;
  void (*set_number)(Settings&, int) = nullptr;
  std::string_view (*get_text)(const Settings&) = nullptr;
  void (*set_text)(Settings&, std::string_view) = nullptr;
  // kPath, for a file checked again each time it is read: sets a path taken
  // under PathPolicy::kConfined, so the rule stays with it (null: set_text).
  void (*set_confined_text)(Settings&, std::string_view) = nullptr;
  // With set_confined_text: whether the path held now was set that way.
  bool (*held_to_web_rule)(const Settings&) = nullptr;
};

// Every row in the order of the settings file (ENABLED first, EXTENDED_FORMAT
// last).
std::span<const SettingsField> SettingsFields();
// The rows on the form, in form order: bIsPluginEnabled, nPortNum,
// nResponseFormat, szStylesheet, bRequireLogin, the command flags,
// szExtendedFormat, nTimeFormat, bLogEnabled, szLogFile, bLoginSaved,
// bClearQueue, bClearBlock, bPermBlock.
std::span<const SettingsField* const> FormFields();
// The row whose form name is name (exact), or null.
const SettingsField* FindFormField(std::string_view name);

// True for the kinds whose value is a text (kText, kPath).
bool IsTextKind(FieldKind kind);

// The rows page shows, in the page's tab order.
std::vector<const SettingsField*> DialogRows(DialogPage page);
// A drop-down row's two entries in the dialog, by value.
std::span<const char* const> DialogEntries(const SettingsField& field);

// Reads every row (or those of group) from a snapshot of the settings file
// into settings, in table order, each as its kind says: a missing key reads
// as 0 or empty, and a text then takes its default.
void LoadFields(Settings& settings, const IniStore::Snapshot& file);
void LoadFields(Settings& settings, const IniStore::Snapshot& file, SettingsGroup group);
// Writes every row (or those of group) into batch, in table order; the
// caller commits it.
void SaveFields(const Settings& settings, IniStore::WriteBatch& batch);
void SaveFields(const Settings& settings, IniStore::WriteBatch& batch, SettingsGroup group);

// Applies an edited value to the row's setting by the row's edit rule (see
// FieldKind); a text is taken as given (the web decodes it first). A path
// the policy refuses, like a value that fails its rule, changes nothing.
// Returns whether the setting was set. REQUIRES: field is not kPassword,
// kCommandFlags or kLists.
bool ApplyField(Settings& settings, const SettingsField& field, std::string_view value,
                PathPolicy policy);
// The edit rule of a command flag: "enabled" enables command id, anything
// else (an absent field too) disables it. Nothing for an id no command has.
void ApplyCommandFlag(Settings& settings, int id, std::string_view value);
// The name of command id's flag in the form, XML and an edit: "nCmd<id>".
std::string CommandFlagName(int id);

// Whether path may become the row's path under policy: the empty path (the
// default) always; otherwise anything under kAnywhere, and under kConfined a
// path that resolves inside the plug-in's folder to a name of the row's kind.
bool PathAllowed(const Settings& settings, const SettingsField& field, std::string_view path,
                 PathPolicy policy);
