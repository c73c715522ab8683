#pragma once

namespace verallo {

class TestBackend;

// The procedure the application root keeps fresh: `business_rates {p_business}`, the payment configuration
// kept in the settings of a business the caller belongs to.
void installRootProcedures(TestBackend& backend);

} // namespace verallo
