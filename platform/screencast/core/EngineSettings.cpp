/*
 * Copies the settings out and edits them in place under one mutex, which readers and writers
 * share.
 */
#include "core/EngineSettings.h"

using screencast::EngineSettings;

EngineSettings::Values EngineSettings::values() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_values;
}

void EngineSettings::change(const std::function<void(Values&)>& edit)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    edit(m_values);
}
