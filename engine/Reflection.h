#pragma once
// Each game class lists its fields once (`void Fields(FieldVisitor& v)`, `static void
// ClassFields(FieldVisitor& v)`); the same list binds layout data and feeds the scenario runner's `dump`
// and `set`. FIELD gives a field's name from its identifier, so the two cannot drift apart:
//     FIELD(m_LeftHand, FromLayout);
//     FIELD(m_Coins);
#include "engine/FieldCodec.h"
#include "engine/FieldType.h"
#include "engine/FieldValues.h"

// Inside a field listing whose visitor is named `v`; the flags, if any, follow the member.
#define FIELD(member, ...) v(#member, member __VA_OPT__(, ) __VA_ARGS__)
