#pragma once

namespace verallo {

// How a person's page shows what is owed: green settled, orange owing, a red edge past a credit limit.
enum class PartyTone { Settled, Owing, OverLimit };

// What the history part of a person's page (sales, purchases) shows.
enum class PartyHistory { Loading, Error, Ready };

} // namespace verallo
