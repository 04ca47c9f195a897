#include "plugin/settings/settings_fields.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "platform/profile.h"
#include "platform/text.h"
#include "plugin/settings/settings.h"
#include "plugin/settings/settings_rows.h"
#include "plugin/settings/web_paths.h"

namespace {

using K = FieldKind;

constexpr std::span<const SettingsField> kFields = settings_table::kRows;

// Rows kept off the form have the position -1 and are left out. The count has to be a constant
// expression because it sizes the array in MakeFormOrder.
constexpr std::size_t CountFormRows() {
  std::size_t count = 0;
  for (const SettingsField& field : kFields) count += field.form_position >= 0;
  return count;
}
constexpr std::size_t kFormRows = CountFormRows();

// Whether the form positions are 0 .. kFormRows - 1, each once.
constexpr bool FormPositionsComplete() {
  // There are as many positions to fill as rows on the form, so finding one holder for each also
  // rules out duplicates and positions past the end. With 14 form rows, a row moved from 13 to 14
  // leaves 13 without a holder and the check fails.
  for (std::size_t position = 0; position < kFormRows; ++position) {
    std::size_t holders = 0;
    for (const SettingsField& field : kFields) {
      holders += field.form_position == static_cast<int>(position);
    }
    if (holders != 1) return false;
  }
  return true;
}
// MakeFormOrder indexes its array by form_position without a test of its own and relies on this: a
// gap would leave a null pointer in the array, and a position too high would write past its end.
static_assert(FormPositionsComplete(), "each form position must be held by exactly one row");

constexpr bool HasDialogControl(FieldKind kind) {
  return kind != K::kCommandFlags && kind != K::kLists;
}

// Whether every row the dialog shows can be built: a kind with a control, an
// id and a label, and on each page the tab orders 0 .. n - 1, each once;
// and no id is used twice in the dialog's pages.
constexpr bool DialogRowsComplete() {
  for (const SettingsField& field : kFields) {
    const DialogControl& d = field.dialog;
    if (d.page == DialogPage::kNone) continue;
    if (!HasDialogControl(field.kind) || d.id == 0 || d.label == nullptr) return false;
    if ((field.kind == K::kCheckbox) != (d.label_id == 0)) return false;
    int before = 0;
    for (const SettingsField& other : kFields) {
      if (&other == &field || other.dialog.page == DialogPage::kNone) continue;
      if (other.dialog.page == d.page && other.dialog.order == d.order) return false;
      if (other.dialog.page == d.page && other.dialog.order < d.order) ++before;
      for (int id : {other.dialog.id, other.dialog.label_id}) {
        if (id != 0 && (id == d.id || id == d.label_id)) return false;
      }
    }
    if (d.order != before) return false;
  }
  return true;
}
static_assert(DialogRowsComplete(),
              "a row in the dialog needs a control, an id of its own, a label and its tab order");

// The rows that are on the form, by form position.
std::array<const SettingsField*, kFormRows> MakeFormOrder() {
  // Starts with null pointers; the static_assert above guarantees that the loop replaces every one
  // of them.
  std::array<const SettingsField*, kFormRows> order{};
  for (const SettingsField& field : kFields) {
    if (field.form_position >= 0) order[static_cast<std::size_t>(field.form_position)] = &field;
  }
  return order;
}

// The file name endings a confined path may have, by the row's path kind. A row with no path kind
// gets an empty span.
std::span<const std::string_view> SuffixesFor(PathKind kind) {
  switch (kind) {
    case PathKind::kStylesheet: return kStylesheetSuffixes;
    case PathKind::kLogFile: return kLogSuffixes;
    case PathKind::kNone: break;
  }
  return {};
}

// True for an empty text as well, since the loop then finds nothing to object to; a caller that
// wants at least one digit has to test for that itself.
bool IsAllDigits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

void LoadField(Settings& settings, const IniStore::Snapshot& file, const SettingsField& field) {
  switch (field.kind) {
    case K::kSwitch:
    case K::kCheckbox: field.set_flag(settings, file.ReadInt(field.file_key) != 0); break;
    case K::kNumber: field.set_number(settings, file.ReadInt(field.file_key)); break;
    case K::kChoice: {
      // A value no choice has (a hand-edited file) is taken as the default,
      // so a page format of 7 still gives pages.
      const int value = file.ReadInt(field.file_key);
      field.set_number(settings,
                       value >= 0 && value < field.capacity ? value : field.default_number);
      break;
    }
    case K::kText:
    case K::kPath:
      field.set_text(settings,
                     file.ReadString(field.file_key, static_cast<std::size_t>(field.capacity) + 1));
      break;
    case K::kPassword:
      settings.access.SetStoredPassword(
          file.ReadString(field.file_key, static_cast<std::size_t>(field.capacity) + 1));
      break;
    case K::kCommandFlags: settings.commands.LoadFlags(file); break;
    case K::kLists: settings.lists.LoadEntries(file); break;
  }
}

void SaveField(const Settings& settings, IniStore::WriteBatch& file, const SettingsField& field) {
  switch (field.kind) {
    case K::kSwitch:
    case K::kCheckbox: file.WriteInt(field.file_key, field.get_flag(settings) ? 1 : 0); break;
    case K::kNumber:
    case K::kChoice: file.WriteInt(field.file_key, field.get_number(settings)); break;
    case K::kText:
    case K::kPath: file.WriteString(field.file_key, field.get_text(settings)); break;
    case K::kPassword:
      // Left as it is while no hash is held (hashing failed), so a failure
      // never turns the stored password into the default one.
      if (!settings.access.PasswordHash().empty()) {
        file.WriteString(field.file_key, settings.access.PasswordHash());
      }
      break;
    case K::kCommandFlags: settings.commands.SaveFlags(file); break;
    case K::kLists: settings.lists.SaveEntries(file); break;
  }
}

}  // namespace

std::span<const SettingsField> SettingsFields() { return kFields; }

// The order is built on the first call and kept for the life of the program, so the span and the
// row pointers in it stay valid. Initialisation of a local static is thread-safe, so first calls
// may overlap.
std::span<const SettingsField* const> FormFields() {
  static const std::array<const SettingsField*, kFormRows> order = MakeFormOrder();
  return order;
}

// Searches the form rows only, because rows off the form have a null form_name, which must not be
// compared with a string_view. The match is exact and case-sensitive: "nCmd" finds the command
// row, but "nCmd3", the name of a single flag, gives null.
const SettingsField* FindFormField(std::string_view name) {
  for (const SettingsField* field : FormFields()) {
    if (name == field->form_name) return field;
  }
  return nullptr;
}

bool IsTextKind(FieldKind kind) { return kind == K::kText || kind == K::kPath; }

std::vector<const SettingsField*> DialogRows(DialogPage page) {
  std::vector<const SettingsField*> rows;
  for (const SettingsField& field : kFields) {
    if (field.dialog.page == page && page != DialogPage::kNone) rows.push_back(&field);
  }
  std::sort(rows.begin(), rows.end(), [](const SettingsField* a, const SettingsField* b) {
    return a->dialog.order < b->dialog.order;
  });
  return rows;
}

std::span<const char* const> DialogEntries(const SettingsField& field) {
  return field.dialog.entries[0] != nullptr ? field.dialog.entries : field.choice_labels;
}

void LoadFields(Settings& settings, const IniStore::Snapshot& file) {
  for (const SettingsField& field : kFields) LoadField(settings, file, field);
}

void LoadFields(Settings& settings, const IniStore::Snapshot& file, SettingsGroup group) {
  for (const SettingsField& field : kFields) {
    if (field.group == group) LoadField(settings, file, field);
  }
}

void SaveFields(const Settings& settings, IniStore::WriteBatch& batch) {
  for (const SettingsField& field : kFields) SaveField(settings, batch, field);
}

void SaveFields(const Settings& settings, IniStore::WriteBatch& batch, SettingsGroup group) {
  for (const SettingsField& field : kFields) {
    if (field.group == group) SaveField(settings, batch, field);
  }
}

// Decides whether a path may be stored under the given policy, without changing anything. Under
// kConfined the path has to resolve inside the plug-in's folder and carry an ending that suits the
// row, so the folder must have been set beforehand.
bool PathAllowed(const Settings& settings, const SettingsField& field, std::string_view path,
                 PathPolicy policy) {
  // An empty path passes under either policy because the setter replaces it with the default name
  // in the plug-in's folder.
  if (path.empty() || policy == PathPolicy::kAnywhere) return true;
  const std::string resolved = ResolvedInsideFolder(std::string(path), settings.file.Directory());
  const std::span<const std::string_view> suffixes = SuffixesFor(field.path_kind);
  // An empty result from the resolver counts as a refusal. The ending is tested on the resolved
  // path, not on the text as it was sent.
  return !resolved.empty() && NameEndsWithOneOf(resolved, suffixes.data(), suffixes.size());
}

// Applies one form value to its row. False means the value was refused, or that the kind is not
// set this way, and the setting then keeps its old value.
bool ApplyField(Settings& settings, const SettingsField& field, std::string_view value,
                PathPolicy policy) {
  switch (field.kind) {
    // The two kinds treat unknown text in opposite ways: a switch is on for everything but "no", a
    // checkbox is off for everything but "on". An empty text therefore turns a switch on and a
    // checkbox off.
    case K::kSwitch: field.set_flag(settings, !platform::EqualsNoCase(value, "no")); return true;
    case K::kCheckbox: field.set_flag(settings, platform::EqualsNoCase(value, "on")); return true;
    case K::kNumber:
    case K::kChoice: {
      // An empty text passes and reads as 0; a sign, a blank or a letter fails.
      if (!IsAllDigits(value)) return false;
      const int number = platform::ParseProfileInt(value);
      // Here a number past the last choice is refused, where LoadField would take the default: "2"
      // for nTimeFormat returns false and the old format stays.
      if (field.kind == K::kChoice && number >= field.capacity) return false;
      field.set_number(settings, number);
      return true;
    }
    case K::kText: field.set_text(settings, value); return true;
    case K::kPath: {
      // Cut the way the setter will store it, so the path checked is the
      // path kept.
      const std::string_view path = value.substr(0, static_cast<std::size_t>(field.capacity));
      // Under kConfined, a path of 262 characters ending in ".css" is checked as its first 260,
      // which end in ".c", and is refused; a check of the full text would have accepted an ending
      // that is not stored.
      if (!PathAllowed(settings, field, path, policy)) return false;
      // The confined setter also raises the from-web flag, so the path stays bound to the web rule
      // later on. The plain setter clears that flag, which lifts the rule once a path is set under
      // kAnywhere.
      if (policy == PathPolicy::kConfined && field.set_confined_text != nullptr) {
        field.set_confined_text(settings, path);
      } else {
        field.set_text(settings, path);
      }
      return true;
    }
    // These kinds have no single value to set from one text and end in the false below; single
    // command flags go through ApplyCommandFlag instead.
    case K::kPassword:
    case K::kCommandFlags:
    case K::kLists: break;
  }
  return false;
}

void ApplyCommandFlag(Settings& settings, int id, std::string_view value) {
  // Ids outside the table are ignored without a report. The test has to come before the cast,
  // which would turn -1 into a huge index.
  if (id < 0 || id >= CommandTable::kCommandCount) return;
  // Only "enabled", in any case, switches the command on; every other text, an empty one included,
  // switches it off.
  settings.commands[static_cast<std::size_t>(id)].enabled =
      platform::EqualsNoCase(value, "enabled");
}

// Builds the form name of one command's flag from the command row's name and the id, so id 3 gives
// "nCmd3". The id is not checked here.
std::string CommandFlagName(int id) { return "nCmd" + std::to_string(id); }
