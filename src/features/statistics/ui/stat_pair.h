#pragma once

namespace verallo {

class StatCard;
class StatRow;

// Two figure cards side by side, 12 apart, each half the width and as tall as the taller one.
StatRow* statPair(StatCard* left, StatCard* right);

} // namespace verallo
