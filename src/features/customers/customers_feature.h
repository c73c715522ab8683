#pragma once

namespace verallo {

struct AppRegistry;

// Registers the customer book ("/mas/clientes") and a customer's page ("/mas/clientes/:id").
void registerCustomersFeature(AppRegistry& app);

} // namespace verallo
