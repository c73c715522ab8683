#pragma once

// The provider layer: the one way features publish and read state.
//
//   // A computed value, an async value and a notifier, as namespace-scope constants:
//   inline const Provider<int> taxRateProvider{"taxRate", [](Ref&) { return 10; }};
//
//   inline const FutureProvider<QString> greetingProvider{"greeting", [](Ref& ref) -> QCoro::Task<QString> {
//       const int rate = ref.watch(taxRateProvider); // rebuilt when taxRateProvider changes
//       auto name = ref.watchFuture(userNameProvider); // awaits another async provider
//       co_return QStringLiteral("%1: %2").arg(co_await name).arg(rate);
//   }};
//
//   class Counter : public Notifier<int> {
//   public:
//       Counter() : Notifier(0) {}
//       void increment() { setState(state() + 1); }
//   };
//   inline const NotifierProvider<Counter> counterProvider{"counter",
//       [](Ref&) { return std::make_unique<Counter>(); }};
//
//   inline const Family<FutureProvider<Product>, QString> productProvider{"product",
//       [](Ref& ref, const QString& id) -> QCoro::Task<Product> { co_return co_await load(ref, id); },
//       Lifetime::autoDispose};
//
//   ProviderContainer container;                       // tests:
//   ProviderContainer({taxRateProvider.overrideWithValue(0)})
//   container.notifier(counterProvider).increment();
//   AsyncValue<QString> greeting = container.read(greetingProvider);   // loading, then data or error
//   QString text = co_await container.readFuture(greetingProvider);
//   auto subscription = container.listen(counterProvider, [](int next) { qDebug() << next; });
//   container.read(productProvider(QStringLiteral("p-1")));
//
// Widgets watch providers through ProviderWatcher (app/state/provider_watcher.h).

#include "core/state/async_value.h"
#include "core/state/notifier.h"
#include "core/state/provider_container.h"
#include "core/state/providers.h"
#include "core/state/ref.h"
