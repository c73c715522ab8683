#pragma once

namespace verallo {

class TestBackend;

// Declares the columns of the server's tables, as the application reads them, so that a read naming a
// column the server does not have is refused even while the table is empty. A table's rows may carry more
// columns (what the procedures keep for themselves); those are readable too.
void declareServerSchema(TestBackend& backend);

} // namespace verallo
