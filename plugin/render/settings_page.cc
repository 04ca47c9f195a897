#include "plugin/render/settings_page.h"

#include <cstring>
#include <string>
#include <string_view>

#include "plugin/settings/plugin_state.h"
#include "plugin/settings/settings_fields.h"

namespace {

// The operand of sizeof is not evaluated, so no entry is built; the constant follows the array if
// its size changes.
constexpr std::size_t kCommandNameCapacity = sizeof(CommandEntry{}.name);

const char* Checked(bool on) { return on ? " checked" : ""; }
const char* OnOff(bool on) { return on ? "on" : "off"; }

// The length is bounded by the array, so a name that fills it without a NUL is still read
// correctly. The view points into entry and must not outlive it.
std::string_view EntryName(const CommandEntry& entry) {
  return std::string_view(entry.name, strnlen(entry.name, kCommandNameCapacity));
}

// The choice a select shows first: the current one, or the default for a
// value outside the choices (only a hand-edited file holds one), so the next
// submit stores a valid value.
int ShownChoice(const SettingsField& field, int value) {
  // For a choice, capacity is the number of choices, while for numbers and texts it is the input's
  // maxlength. With two choices and a default of 0, a stored 7 or -2 shows as 0 and a stored 1
  // stays 1.
  return (value >= 0 && value < field.capacity) ? value : field.default_number;
}

// The control text of a row's cell (the label, ": " and the control), into
// control.
void AppendControl(PageBuilder& page, const SettingsField& field, std::string& control) {
  const Settings& owner = page.owner();
  control.clear();
  switch (field.kind) {
    case FieldKind::kSwitch: {
      // The current option first; the select is left open, as it always was.
      const bool on = field.get_flag(owner);
      const char* first_value = on ? "yes" : "no";
      const char* second_value = on ? "no" : "yes";
      AppendFormat(control,
                   "%s: <select name=\"%s\"><option value=\"%s\">%s</option>"
                   "\t\t\t<option value=\"%s\">%s</option>",
                   {field.label, field.form_name, first_value, field.choice_labels[on ? 1 : 0],
                    second_value, field.choice_labels[on ? 0 : 1]});
      break;
    }
    case FieldKind::kChoice: {
      const int first = ShownChoice(field, field.get_number(owner));
      AppendFormat(control, "%s: <select name=\"%s\">", {field.label, field.form_name});
      for (int value : {first, 1 - first}) {
        AppendFormat(control, "\t\t\t\t\t\t\t\t<option value=\"%d\">%s</option>",
                     {value, field.choice_labels[value]});
      }
      break;
    }
    case FieldKind::kNumber:
      AppendFormat(control,
                   "%s: <input type=\"text\" name=\"%s\" value=\"%d\""
                   "\t\t\t\t\t\tmaxlength=\"%d\" size=\"%d\">",
                   {field.label, field.form_name, field.get_number(owner), field.capacity,
                    field.input_size});
      break;
    case FieldKind::kText:
    case FieldKind::kPath:
      AppendFormat(control,
                   "%s: <input type=\"text\" name=\"%s\" value=\"%s\""
                   "\t\t\t\t\t\tmaxlength=\"%d\" size=\"%d\">",
                   {field.label, field.form_name, page.HtmlText(field.get_text(owner)),
                    field.capacity, field.input_size});
      break;
    case FieldKind::kCheckbox:
      AppendFormat(control, "%s: <input type=\"checkbox\" name=\"%s\"%s>",
                   {field.label, field.form_name, Checked(field.get_flag(owner))});
      break;
    case FieldKind::kCommandFlags:
    case FieldKind::kPassword:
    case FieldKind::kLists: break;
  }
}

void BuildSettingsHtml(PageBuilder& page, std::string_view host) {
  const PluginState& owner = page.owner();
  page.AppendHtmlHead("Quelvar: Settings");
  page.Format(
      "<body>\n\t<form method=\"get\" action=\"http://%s\"\t\t\t\t\t\t\t\t id=\"form\">\n"
      "\t<table id=\"form_table\">\n",
      {page.HtmlText(host)});
  page.Append("<input type=\"hidden\" name=\"action\" value=\"settings\">\n");
  page.Append("\t\t<tr>\n");
  page.Format("\t\t\t<td id=\"FormHeader\"><p id=\"%s\">%s</p></td>\n", {"formTop", "Settings"});
  page.Append("\t\t</tr>\n");

  std::string control;
  auto row = [&](const char* id, std::string_view text) {
    page.Append("\t\t<tr>\n");
    page.Format("\t\t\t<td id=\"FormField\"><p id=\"%s\">%s</p></td>\n", {id, text});
    page.Append("\t\t</tr>\n");
  };

  for (const SettingsField* field : FormFields()) {
    if (field->kind != FieldKind::kCommandFlags) {
      AppendControl(page, *field, control);
      row(field->cell_id, control);
      continue;
    }
    // A title row, then one row of two radio buttons per command, in id order.
    row("formCommandTitle", field->label);
    for (int i = 0; i < CommandTable::kCommandCount; ++i) {
      const CommandEntry& entry = owner.commands[static_cast<std::size_t>(i)];
      control.clear();
      AppendFormat(
          control,
          "%s: <input type=\"radio\" name=\"%s%d\" value=\"enabled\"%s> enabled "
          "\t\t\t\t\t\t\t<input type=\"radio\" name=\"%s%d\" value=\"disabled\"%s> disabled",
          {EntryName(entry), field->form_name, i, Checked(entry.enabled), field->form_name, i,
           Checked(!entry.enabled)});
      row(field->cell_id, control);
    }
  }
  row("formEditField", "<input type=\"submit\" name=\"edit\" value=\"Edit\" id=\"formEdit\">");
  page.Append("\t</table>\n\t</form>\n");
  page.AppendHtmlEnd();
}

void BuildSettingsXml(PageBuilder& page) {
  const PluginState& owner = page.owner();
  constexpr const char* kText = "\t\t<%s>%s</%s>\n";
  constexpr const char* kNumber = "\t\t<%s>%d</%s>\n";

  page.AppendXmlStart(false);
  page.Append("\t<settings>\n");
  for (const SettingsField* field : FormFields()) {
    const char* name = field->form_name;
    switch (field->kind) {
      case FieldKind::kSwitch:
        page.Format(kText, {name, field->get_flag(owner) ? "yes" : "no", name});
        break;
      case FieldKind::kCheckbox:
        page.Format(kText, {name, OnOff(field->get_flag(owner)), name});
        break;
      // The stored number as it is, in range or not.
      case FieldKind::kNumber:
      case FieldKind::kChoice: page.Format(kNumber, {name, field->get_number(owner), name}); break;
      case FieldKind::kText:
      case FieldKind::kPath:
        page.Format(kText, {name, page.XmlText(field->get_text(owner)), name});
        break;
      case FieldKind::kCommandFlags:
        for (int i = 0; i < CommandTable::kCommandCount; ++i) {
          const bool enabled = owner.commands[static_cast<std::size_t>(i)].enabled;
          page.Format("\t\t<%s%d>%s</%s%d>\n",
                      {name, i, enabled ? "enabled" : "disabled", name, i});
        }
        break;
      case FieldKind::kPassword:
      case FieldKind::kLists: break;
    }
  }
  page.Append("\t</settings>\n");
  page.AppendXmlEnd(false, std::nullopt);
}

}  // namespace

void BuildSettingsPage(PageBuilder& page, std::string_view host) {
  page.AppendHeaders(PageStatus::kOk);
  if (page.is_html()) {
    BuildSettingsHtml(page, host);
  } else {
    BuildSettingsXml(page);
  }
}
