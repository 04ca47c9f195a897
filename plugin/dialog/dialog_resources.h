// The plug-in's own resources: the templates of the configuration dialog,
// its pages and the help box, the banner bitmap and the help text.
#pragma once

#include "platform/resource.h"

// The plug-in's resource table, made known to the platform as the
// resources of the module that holds this code (once; later calls do
// nothing). False when the platform could not tell the module.
bool RegisterPluginResources();

// The table itself, for tests that look at the templates.
const platform::ModuleResources& PluginResources();

// The help box's text, as the resource holds it.
extern const char kExtendedFormatHelp[];
