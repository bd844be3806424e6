#pragma once
#include "Kavrel/KVEntities.h"
#include "Support/EvaluatorFixture.h"

// Native entities are made and evaluated like any reader's.
using CKVEvaluatorFixture = CEvaluatorFixture;
