#pragma once
#include "win_base.h"
