#pragma once

// The provider layer: the one way features publish and read state.
//
//   // Providers are recipes, usually namespace-scope constants:
//   inline const Provider<int> taxRateProvider{"taxRate", [](Ref&) { return 10; }};
//
//   inline const FutureProvider<QString> greetingProvider{"greeting", [](Ref& ref) -> QCoro::Task<QString> {
//       const int rate = ref.watch(taxRateProvider); // rebuilt when taxRateProvider changes
//       auto name = ref.watchFuture(userNameProvider); // another async provider's future
//       co_return QStringLiteral("%1: %2").arg(co_await name).arg(rate);
//   }};
//
//   class Counter : public Notifier<int> {
//   public:
//       Counter() : Notifier(0) {}
//       void increment() { setState(state() + 1); }
//   };
//   inline const NotifierProvider<Counter> counterProvider{
//       "counter", [](Ref&) { return std::make_unique<Counter>(); }};
//
//   inline const StreamProvider<QList<Row>> rowsProvider{"rows", [](Ref& ref, StreamSink<QList<Row>> sink) {
//       auto watch = database().watchRows([sink](QList<Row> rows) { sink.add(std::move(rows)); });
//       ref.onDispose([watch] { watch->stop(); });
//   }};
//
//   inline const Family<FutureProvider<Product>, QString> productProvider{
//       "product",
//       [](Ref& ref, const QString& id) -> QCoro::Task<Product> { co_return co_await load(ref, id); },
//       Lifetime::autoDispose};
//
//   ProviderContainer container; // in tests: container({taxRateProvider.overrideWithValue(0)})
//   container.notifier(counterProvider).increment();
//   AsyncValue<QString> greeting = container.read(greetingProvider); // loading, then data or error
//   QString text = co_await container.readFuture(greetingProvider);
//   ProviderSubscription heard = container.listen(counterProvider, [](int next) { qDebug() << next; });
//   container.read(productProvider(QStringLiteral("p-1")));
//
// A coroutine recipe may be suspended when its provider is rebuilt or disposed: its closure, a family's
// argument and its Ref stay alive until it ends, its result is then dropped, and any use of the Ref after
// that raises StateError("PROVIDER_DISPOSED"). Widgets watch providers through ProviderWatcher
// (app/state/provider_watcher.h). Everything runs on the UI thread.

#include "core/state/async_value.h"
#include "core/state/notifier.h"
#include "core/state/provider_container.h"
#include "core/state/provider_kinds.h"
#include "core/state/ref.h"
