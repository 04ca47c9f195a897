/*
 * Gives the state's constructor and destructor their one definition, both defaulted.
 */
#include "plugin/settings/plugin_state.h"

PluginState::PluginState() = default;

PluginState::~PluginState() = default;
