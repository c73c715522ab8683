# Every feature of this folder and the features it uses, lowest first. A feature includes only its own
# headers, the core's, the app layer's and those of the features it names here; no feature uses one that uses
# it, directly or through others. A piece that two features need lives in the lower one, or in the kit
# (src/app/ui) when it is a part of the screens. The test FeatureGraph.Declared holds the tree to this list
# (cmake/check_feature_graph.cmake). A new feature adds its line here and its register call to features.cpp.

# Use no other feature.
verallo_feature(accessibility)
verallo_feature(account)
verallo_feature(catalog)
verallo_feature(exchange_rates)
verallo_feature(notices)
# The receipt and its outputs: tickets, printers, the receipt PDF.
verallo_feature(printing)
verallo_feature(scanner)
verallo_feature(tour)
verallo_feature(updates)

verallo_feature(payments USES exchange_rates)
verallo_feature(products USES accessibility catalog exchange_rates payments scanner)
# How the online catalogue looks: its colours, letters, pictures, hours and the products it shows first.
verallo_feature(catalog_design USES catalog products)
verallo_feature(auth USES team updates)
# The shop's brand: its name, location, zone, images, colour and the products it features.
verallo_feature(branding USES catalog products)
# Help topics, the task picker and what is new; every screen's intro reaches it through the app layer.
verallo_feature(help USES account tour)
# The report figures and breakdowns of a period.
verallo_feature(reports USES products)
verallo_feature(expenses USES reports)
# The team's members, invitations and permissions; salaries, their reminders and the sellers' commissions.
verallo_feature(team USES notices payments reports)
verallo_feature(shifts USES payments products team)
verallo_feature(onboarding USES accessibility account catalog exchange_rates payments products team)
verallo_feature(sales USES account exchange_rates payments printing products scanner shifts team)
verallo_feature(orders USES exchange_rates payments products sales)
verallo_feature(data_status USES products sales)
verallo_feature(dashboard USES exchange_rates notices onboarding orders payments products reports shifts)
# The shop's people: customers with what they owe (receivables), suppliers with what the shop owes them.
verallo_feature(parties USES dashboard payments sales)
verallo_feature(inventory USES exchange_rates parties payments products scanner team)
# What the shop's own figures advise: the assistant, the day's brief and the price protection.
verallo_feature(advice USES dashboard sales team)
# The business hub: opens the settings and screens of the features below it.
verallo_feature(more USES accessibility data_status notices orders payments shifts)
verallo_feature(exports USES expenses products reports sales team)
# "Mis números" and the figure screens: the tabs of the shop's figures, the sellers and the daily report.
verallo_feature(statistics USES advice expenses exports more reports sales)
# Notices raised from the shop's events: sales, stock, rates, shifts, new versions.
verallo_feature(alerts USES dashboard exchange_rates notices products sales shifts team updates)
# "Configuración" and its sections, the account, comments and closing the business.
verallo_feature(settings USES accessibility account auth more notices onboarding printing products team tour
                                updates)
# The platform administrators' panel, the users' comments and the usage figures.
verallo_feature(platform_admin USES account reports)
