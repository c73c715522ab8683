#pragma once

#include "core/state/state.h"
#include "features/payments/data/payment_config.h"

namespace verallo {

// The offline-cache key of the business's payment set-up: "payments:" + business id.
QString paymentConfigKey(const QString& businessId);

// The payment set-up of the current business ("business_rates" within 15 s, else the last saved answer);
// the default set-up without a membership or when neither can be had. Each value it yields sets the base
// currency that amount texts end with. Read again when the membership changes or when invalidated.
extern const FutureProvider<PaymentConfig> paymentConfigProvider;

} // namespace verallo
