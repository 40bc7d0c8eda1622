#pragma once

// The recording engine's interface: include this, not the headers it gathers.

#include "engine/CBasePtr.h"
#include "engine/EngineCallbacks.h"
#include "engine/EngineFunctions.h"
#include "engine/EngineObjects.h"
#include "engine/EngineTypes.h"
#include "engine/RecordEnums.h"
